// The inspector's item preview: the selected item composed by the player's
// own composer on a screen of a chosen size (the monitor the page is on, or
// a common size), with a second size beside it when asked. Every edit
// redraws it from the page's working copy of the manifest, before the edit
// is even saved; a newer edit cancels the request before it, so a late
// answer never replaces a newer picture.

import { h } from "./dom.js";
import { items } from "./model.js";
import { selected } from "./selection.js";
import { store } from "./store.js";

const QUIET_MS = 30; // edits this close together make one request

function screenSize() {
  const ratio = window.devicePixelRatio || 1;
  return { width: Math.round(screen.width * ratio), height: Math.round(screen.height * ratio) };
}

export function previewSizes() {
  const own = screenSize();
  return [
    { value: `${own.width}x${own.height}`, label: `This screen (${own.width} × ${own.height})` },
    { value: "1920x1080", label: "1920 × 1080 (Full HD)" },
    { value: "1280x720", label: "1280 × 720 (HD)" },
    { value: "3840x2160", label: "3840 × 2160 (4K)" },
    { value: "1366x768", label: "1366 × 768 (laptop)" },
    { value: "1080x1920", label: "1080 × 1920 (portrait)" },
  ];
}

export function parseSize(value) {
  const [width, height] = value.split("x").map(Number);
  return { width, height };
}

// One preview picture of a size.
function createView(id) {
  const img = h("img", { alt: "" });
  const note = h("p", { class: "preview-note", hidden: true });
  const frame = h("div", { class: "item-preview-frame" }, img, note);
  // Named by its caption, which screen readers do not take from a figcaption by themselves.
  const caption = h("figcaption", { class: "muted", id });
  const figure = h("figure", { class: "item-preview", "data-state": "empty", "aria-labelledby": id }, frame, caption);
  let controller = null;
  let shown = "";
  let seq = 0;

  async function draw(index, size, changedAt) {
    if (controller) controller.abort();
    controller = new AbortController();
    const mine = ++seq;
    figure.dataset.state = "loading";
    frame.style.aspectRatio = `${size.width} / ${size.height}`;
    try {
      const response = await fetch("/api/preview/item", {
        method: "POST",
        credentials: "same-origin",
        cache: "no-store",
        headers: { "Content-Type": "application/json", "X-Lumaframer": "1" },
        body: JSON.stringify({ manifest: store.manifest, index, width: size.width, height: size.height }),
        signal: controller.signal,
      });
      if (mine !== seq) return;
      if (!response.ok) {
        let message = `The studio answered ${response.status}.`;
        try { message = (await response.json()).error || message; } catch { /* not JSON */ }
        if (mine !== seq) return;
        img.hidden = true;
        note.hidden = false;
        note.textContent = message;
        figure.dataset.state = "error";
        return;
      }
      const blob = await response.blob();
      if (mine !== seq) return;
      const url = URL.createObjectURL(blob);
      await new Promise((resolve) => {
        img.onload = resolve;
        img.onerror = resolve;
        img.src = url;
      });
      if (shown) URL.revokeObjectURL(shown);
      shown = url;
      if (mine !== seq) return;
      img.hidden = false;
      note.hidden = true;
      img.alt = `Item ${index + 1} as a ${size.width} × ${size.height} screen shows it`;
      figure.dataset.ms = String(Math.round(performance.now() - changedAt));
      figure.dataset.index = String(index);
      figure.dataset.size = `${size.width}x${size.height}`;
      figure.dataset.state = "ready";
      figure.dataset.draws = String(Number(figure.dataset.draws || 0) + 1);
    } catch (error) {
      if (error.name === "AbortError") return;
      figure.dataset.state = "error";
    }
  }
  return { figure, caption, draw };
}

export function createItemPreview({ onPlayEffect } = {}) {
  const sizes = previewSizes();
  const first = h("select", { class: "input", id: "preview-size" },
    sizes.map((s) => h("option", { value: s.value }, s.label)));
  const second = h("select", { class: "input", id: "preview-size-2" },
    h("option", { value: "" }, "No second screen"),
    sizes.map((s) => h("option", { value: s.value }, s.label)));
  const views = [createView("preview-caption"), createView("preview-caption-2")];
  const sizeText = (size) => `${size.width} × ${size.height}`;
  views[0].caption.textContent = sizeText(parseSize(first.value));  // named before its first picture too
  const play = h("button", { type: "button", class: "button small", id: "preview-play-effect" },
    "Play an effect to the next item");
  play.addEventListener("click", () => onPlayEffect && onPlayEffect());
  const element = h("section", { class: "group preview-group", "aria-labelledby": "preview-heading" },
    h("h3", { id: "preview-heading" }, "On screen"),
    h("div", { class: "row preview-sizes" },
      h("div", { class: "field" }, h("label", { class: "label", for: "preview-size" }, "Screen size"), first),
      h("div", { class: "field" }, h("label", { class: "label", for: "preview-size-2" }, "Beside it"), second)),
    h("div", { class: "item-previews" }, views[0].figure, views[1].figure),
    h("div", { class: "actions" }, play));

  let timer = 0;
  let changedAt = 0;
  function redraw() {
    timer = 0;
    const chosen = selected();
    const list = store.manifest ? items(store.manifest) : [];
    if (chosen.length !== 1 || chosen[0] >= list.length) return;
    const index = chosen[0];
    const sizeA = parseSize(first.value);
    views[0].caption.textContent = sizeText(sizeA);
    views[0].draw(index, sizeA, changedAt);
    views[1].figure.hidden = !second.value;
    if (second.value) {
      const sizeB = parseSize(second.value);
      views[1].caption.textContent = sizeText(sizeB);
      views[1].draw(index, sizeB, changedAt);
    }
  }
  // Called on every change of the manifest or the selection.
  function refresh() {
    if (!timer) changedAt = performance.now();
    clearTimeout(timer);
    timer = setTimeout(redraw, QUIET_MS);
  }
  first.addEventListener("change", refresh);
  second.addEventListener("change", refresh);
  views[1].figure.hidden = true;
  return { element, refresh, size: () => parseSize(first.value) };
}
