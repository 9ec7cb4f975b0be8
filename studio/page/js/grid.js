// The items grid: thumbnails in show order, each with its time and a
// caption mark, missing files standing out. A listbox for the keyboard
// (the active tile is named by aria-activedescendant), pointer and keyboard
// selection, reordering by dragging or Alt+arrows, Delete to remove.

import { announce, byId, fill, h, icon, uid } from "./dom.js";
import { hasCaption, field, itemFile, items, moveItems, plural } from "./model.js";
import {
  clampSelection, extendTo, onSelection, selectOnly, selected, selection, setActive, setSelection, toggle,
} from "./selection.js";
import { edit, problemsAt, store, subscribe } from "./store.js";

const DRAG_START_PX = 6;
const EDGE_SCROLL_PX = 48;
const THUMB_TRIES = 3;
const CLIP = /\.(avi|mpe?g)$/i;

export function thumbUrl(file, size = 256) {
  return `/api/thumb?${new URLSearchParams({ file, size })}`;
}

// A stable key per item: its file and which occurrence of that file it is,
// so a tile (and its loaded picture) follows its item when the order changes.
function itemKeys(list) {
  const seen = new Map();
  return list.map((item) => {
    const file = itemFile(item);
    const n = seen.get(file) || 0;
    seen.set(file, n + 1);
    return `${file}\u0000${n}`;
  });
}

function missingFiles() {
  const files = (store.project && store.project.files) || [];
  return new Set(files.filter((f) => f.missing).map((f) => f.name));
}

export function showSeconds() {
  const settings = store.manifest.settings;
  const s = settings && Number.isInteger(settings.seconds) ? settings.seconds : 5;
  return s;
}

export function createGrid() {
  const grid = byId("grid");
  const tiles = new Map(); // key -> tile record
  let order = []; // tile records in show order
  let missing = new Set();

  function makeTile(key) {
    const img = h("img", { alt: "", draggable: "false", decoding: "async", loading: "lazy" });
    const thumb = h("div", { class: "thumb" });
    const number = h("span", { class: "tile-number" });
    const name = h("span", { class: "tile-name" });
    const badges = h("div", { class: "tile-badges" });
    const el = h("div", { class: "tile", role: "option", id: uid("tile") }, thumb,
      h("div", { class: "tile-meta" }, number, name), badges);
    const record = { key, el, img, thumb, number, name, badges, signature: "", file: "", tries: 0 };
    img.addEventListener("error", () => {
      const file = record.file;
      const clip = CLIP.test(file);
      // The server makes thumbnails in the background and may answer "not
      // ready yet": a picture is asked for again a few times.
      if (!clip && record.tries < THUMB_TRIES) {
        record.tries += 1;
        setTimeout(() => {
          if (record.file === file && !record.wasMissing) img.src = `${thumbUrl(file)}&again=${record.tries}`;
        }, 1000 * record.tries);
        return;
      }
      img.remove();
      record.failed = true;
      thumb.replaceChildren(icon(clip ? "film" : "item"));
    });
    return record;
  }

  function updateTile(tile, index, item) {
    const file = itemFile(item);
    const isMissing = missing.has(file);
    const own = Number.isInteger(field(item, "seconds")) && field(item, "seconds") > 0;
    const seconds = own ? field(item, "seconds") : showSeconds();
    const caption = hasCaption(item);
    const problems = problemsAt(`items[${index}]`).length;
    const selectedNow = selection.indices.has(index);
    const signature = [index, file, isMissing, own, seconds, caption, problems, selectedNow,
      selection.active === index].join("|");
    if (signature === tile.signature) return;
    tile.signature = signature;
    tile.index = index;
    if (tile.file !== file || tile.wasMissing !== isMissing) {
      tile.file = file;
      tile.wasMissing = isMissing;
      tile.failed = false;
      tile.tries = 0;
      if (isMissing) {
        tile.thumb.replaceChildren(icon("warning"), h("span", {}, "Missing"));
      } else {
        tile.img.src = thumbUrl(file);
        tile.thumb.replaceChildren(tile.img);
      }
    }
    tile.el.classList.toggle("missing", isMissing);
    tile.el.classList.toggle("active", selection.active === index);
    tile.el.setAttribute("aria-selected", selectedNow ? "true" : "false");
    tile.number.textContent = String(index + 1);
    tile.name.textContent = file;
    tile.el.title = file;
    fill(tile.badges,
      h("span", { class: `pill time${own ? " own" : ""}` }, `${seconds} s`),
      problems ? h("span", { class: "pill alert" }, "!") : null,
      caption ? h("span", { class: "pill caption", title: "Has a caption" }, icon("caption")) : null);
    const parts = [`${index + 1}. ${file}`];
    if (isMissing) parts.push("missing");
    parts.push(`${seconds} seconds${own ? "" : " (the show's time)"}`);
    if (caption) parts.push("with a caption");
    if (problems) parts.push(plural(problems, "problem", "problems"));
    tile.el.setAttribute("aria-label", parts.join(", "));
  }

  function render() {
    if (!store.manifest) return;
    const list = items(store.manifest);
    missing = missingFiles();
    clampSelection(list.length);
    const keys = itemKeys(list);
    const next = keys.map((key) => tiles.get(key) || makeTile(key));
    const kept = new Set(keys);
    for (const [key, tile] of tiles) {
      if (!kept.has(key)) {
        tile.el.remove();
        tiles.delete(key);
      }
    }
    next.forEach((tile, i) => {
      tiles.set(tile.key, tile);
      updateTile(tile, i, list[i]);
      if (grid.children[i] !== tile.el) grid.insertBefore(tile.el, grid.children[i] || null);
    });
    order = next;
    const active = order[selection.active];
    if (active) grid.setAttribute("aria-activedescendant", active.el.id);
    else grid.removeAttribute("aria-activedescendant");
    byId("empty").hidden = list.length > 0;
    byId("items-count").textContent = list.length
      ? `${plural(list.length, "item", "items")}${selection.indices.size > 1 ? `, ${selection.indices.size} selected` : ""}`
      : "";
    renderMissingBar();
  }

  function renderMissingBar() {
    const bar = byId("missing-bar");
    const count = items(store.manifest).filter((item) => missing.has(itemFile(item))).length;
    bar.hidden = count === 0;
    if (!count) return;
    bar.replaceChildren(icon("warning"),
      h("p", {}, `${plural(count, "item's file is", "items' files are")} missing from the project folder. `
        + "They stay in the show; find them to build it."),
      h("button", { type: "button", class: "button small", onclick: () => grid.dispatchEvent(new CustomEvent("relink")) },
        icon("find"), "Find in folder…"));
  }

  function tileIndexAt(x, y) {
    const el = document.elementFromPoint(x, y);
    const tileEl = el && el.closest(".tile");
    if (!tileEl || !grid.contains(tileEl)) return -1;
    return order.findIndex((t) => t.el === tileEl);
  }

  function scrollIntoView(index) {
    const tile = order[index];
    if (tile) tile.el.scrollIntoView({ block: "nearest" });
  }

  function columns() {
    if (order.length < 2) return 1;
    const top = order[0].el.offsetTop;
    const n = order.findIndex((t) => t.el.offsetTop !== top);
    return n < 0 ? order.length : n;
  }

  // --- Reordering -----------------------------------------------------------

  function move(indices, insertAt, how) {
    if (!indices.length) return;
    const list = items(store.manifest);
    const target = Math.max(0, Math.min(list.length, insertAt));
    const contiguous = indices.every((v, k) => k === 0 || v === indices[k - 1] + 1);
    if (contiguous && (target === indices[0] || target === indices[indices.length - 1] + 1)) return;
    let now = [];
    edit((m) => { now = moveItems(m.items, indices, target); }, { items: true });
    setSelection(now, now[now.length - 1], now[0]);
    scrollIntoView(now[0]);
    announce(`${indices.length === 1 ? itemFile(list[now[0]]) : plural(indices.length, "item", "items")} moved to `
      + `position ${now[0] + 1} of ${list.length}${how ? ` ${how}` : ""}.`);
  }

  // Alt+arrow: one step (or a row) earlier or later.
  function nudge(delta) {
    const chosen = selected();
    if (!chosen.length) return;
    const list = items(store.manifest);
    if (delta < 0) move(chosen, Math.max(0, chosen[0] + delta));
    else move(chosen, Math.min(list.length, chosen[chosen.length - 1] + 1 + delta));
  }

  // --- Pointer: select, and drag to reorder ---------------------------------

  let press = null;

  grid.addEventListener("pointerdown", (e) => {
    if (e.button !== 0 || store.ended) return;
    const index = tileIndexAt(e.clientX, e.clientY);
    if (index < 0) return;
    grid.focus({ preventScroll: true, focusVisible: false });
    const modifier = e.ctrlKey || e.metaKey || e.shiftKey;
    // A plain press on an unselected tile selects it at once (so it can be
    // dragged); on a selected one it waits for the release, so a group can move.
    if (!modifier && !selection.indices.has(index)) selectOnly(index);
    press = { index, x: e.clientX, y: e.clientY, modifier, dragging: false, id: e.pointerId };
  });

  grid.addEventListener("pointermove", (e) => {
    if (!press || e.pointerId !== press.id) return;
    if (!press.dragging) {
      if (Math.hypot(e.clientX - press.x, e.clientY - press.y) < DRAG_START_PX || press.modifier) return;
      startDrag(e);
    }
    followDrag(e.clientX, e.clientY);
  });

  grid.addEventListener("pointerup", (e) => {
    if (!press || e.pointerId !== press.id) return;
    const done = press;
    press = null;
    if (done.dragging) {
      finishDrag(true);
      return;
    }
    if (e.shiftKey) extendTo(done.index);
    else if (e.ctrlKey || e.metaKey) toggle(done.index);
    else selectOnly(done.index);
  });

  grid.addEventListener("pointercancel", () => {
    if (press && press.dragging) finishDrag(false);
    press = null;
  });

  let drag = null;

  function startDrag(e) {
    press.dragging = true;
    grid.setPointerCapture(e.pointerId);
    const chosen = selected();
    const first = order[chosen[0]];
    const ghost = h("div", { class: "drag-ghost", "aria-hidden": "true" },
      first && first.img.isConnected ? h("img", { src: first.img.src, alt: "" }) : null,
      chosen.length > 1 ? h("span", { class: "count" }, String(chosen.length)) : null);
    const marker = h("div", { class: "drop-marker", "aria-hidden": "true" });
    document.body.append(ghost);
    grid.append(marker);
    for (const i of chosen) order[i].el.classList.add("dragging");
    drag = { chosen, ghost, marker, insertAt: -1, x: 0, y: 0, frame: 0 };
    drag.frame = requestAnimationFrame(edgeScroll);
  }

  // Where a drop at (x, y) would insert: before the tile under the pointer,
  // or after it on its right half.
  function insertionAt(x, y) {
    let index = tileIndexAt(x, y);
    if (index < 0) {
      // Between tiles or past the last one: the nearest tile in the row.
      let best = -1;
      let bestDistance = Infinity;
      order.forEach((t, i) => {
        const r = t.el.getBoundingClientRect();
        const dx = x < r.left ? r.left - x : x > r.right ? x - r.right : 0;
        const dy = y < r.top ? r.top - y : y > r.bottom ? y - r.bottom : 0;
        const d = dy * 4 + dx;
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      });
      index = best;
    }
    if (index < 0) return order.length;
    const r = order[index].el.getBoundingClientRect();
    return x > r.left + r.width / 2 ? index + 1 : index;
  }

  function followDrag(x, y) {
    if (!drag) return;
    drag.x = x;
    drag.y = y;
    drag.ghost.style.left = `${x}px`;
    drag.ghost.style.top = `${y}px`;
    drag.insertAt = insertionAt(x, y);
    placeMarker(drag.marker, drag.insertAt);
  }

  // A bar in the gap before the tile at insertAt, or after the last tile.
  function placeMarker(marker, insertAt) {
    const before = order[insertAt];
    const ref = before || order[order.length - 1];
    if (!ref) return;
    const x = before ? ref.el.offsetLeft - 8 : ref.el.offsetLeft + ref.el.offsetWidth + 4;
    marker.style.left = `${x}px`;
    marker.style.top = `${ref.el.offsetTop}px`;
    marker.style.height = `${ref.el.offsetHeight}px`;
  }

  function edgeScroll() {
    if (!drag) return;
    const r = grid.getBoundingClientRect();
    let dy = 0;
    if (drag.y < r.top + EDGE_SCROLL_PX) dy = -Math.ceil((r.top + EDGE_SCROLL_PX - drag.y) / 4);
    else if (drag.y > r.bottom - EDGE_SCROLL_PX) dy = Math.ceil((drag.y - (r.bottom - EDGE_SCROLL_PX)) / 4);
    if (dy) {
      grid.scrollTop += dy;
      followDrag(drag.x, drag.y);
    }
    drag.frame = requestAnimationFrame(edgeScroll);
  }

  function finishDrag(drop) {
    if (!drag) return;
    const { chosen, ghost, marker, insertAt, frame } = drag;
    drag = null;
    cancelAnimationFrame(frame);
    ghost.remove();
    marker.remove();
    for (const t of order) t.el.classList.remove("dragging");
    if (drop && insertAt >= 0) move(chosen, insertAt);
  }

  // --- Keyboard ---------------------------------------------------------------

  grid.addEventListener("keydown", (e) => {
    if (store.ended) return;
    const count = order.length;
    if (e.key === "Escape" && drag) {
      finishDrag(false);
      press = null;
      e.preventDefault();
      return;
    }
    if (!count) return;
    const cols = columns();
    const steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -cols, ArrowDown: cols };
    const ctrl = e.ctrlKey || e.metaKey;
    if (e.altKey && e.key in steps) {
      nudge(steps[e.key]);
      e.preventDefault();
      return;
    }
    if (e.altKey && (e.key === "Home" || e.key === "End")) {
      move(selected(), e.key === "Home" ? 0 : count);
      e.preventDefault();
      return;
    }
    let target = -1;
    const from = selection.active >= 0 ? selection.active : 0;
    if (e.key in steps) target = selection.active < 0 ? 0 : from + steps[e.key];
    else if (e.key === "Home") target = 0;
    else if (e.key === "End") target = count - 1;
    else if (e.key === "PageDown") target = from + cols * 3;
    else if (e.key === "PageUp") target = from - cols * 3;
    if (target !== -1) {
      target = Math.max(0, Math.min(count - 1, target));
      if (e.shiftKey) extendTo(target);
      else if (ctrl) setActive(target);
      else selectOnly(target);
      scrollIntoView(target);
      e.preventDefault();
      return;
    }
    if (e.key === " " || e.key === "Enter") {
      if (selection.active < 0) return;
      if (ctrl) toggle(selection.active);
      else if (e.key === " ") selectOnly(selection.active);
      else grid.dispatchEvent(new CustomEvent("open-item"));
      e.preventDefault();
    } else if (ctrl && e.key.toLowerCase() === "a") {
      setSelection(order.map((_, i) => i), selection.active, 0);
      e.preventDefault();
    } else if (e.key === "Delete" || e.key === "Backspace") {
      removeSelected();
      e.preventDefault();
    }
  });

  grid.addEventListener("focus", () => {
    if (selection.active < 0 && order.length) setActive(0);
  });

  subscribe((change) => {
    if (change.save || change.ended) return;
    render();
  });
  onSelection(render);

  // Where files dropped at (x, y) go: before the nearest tile, or at the end.
  function dropIndex(x, y) {
    const r = grid.getBoundingClientRect();
    if (!order.length || x < r.left || x > r.right || y < r.top || y > r.bottom) return undefined;
    return insertionAt(x, y);
  }

  return { render, element: grid, dropIndex };
}

// Takes the selected items out of the show (their files stay in the folder).
export function removeSelected() {
  const chosen = selected();
  if (!chosen.length) return;
  const list = items(store.manifest);
  const names = chosen.map((i) => itemFile(list[i]));
  edit((m) => {
    for (let k = chosen.length - 1; k >= 0; k -= 1) m.items.splice(chosen[k], 1);
  }, { items: true });
  const next = Math.min(chosen[0], items(store.manifest).length - 1);
  selectOnly(next);
  announce(`${chosen.length === 1 ? names[0] : plural(chosen.length, "item", "items")} removed from the show. `
    + "Undo with Control+Z.");
}
