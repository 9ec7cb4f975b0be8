// The studio's page: loads the project and the catalogue, lays out the
// views and wires the top bar, the shortcuts and the problems list.

import { showActivity } from "./activity.js";
import { postJson } from "./api.js";
import { setUpBuild, buildRunning, startBuild } from "./build.js";
import { announce, byId, fill, h, icon } from "./dom.js";
import { connect, onServerEvent, showEnded } from "./events.js";
import { createGrid } from "./grid.js";
import { createInspector } from "./inspector.js";
import { screenSize } from "./music_fit.js";
import { setUpPreviews } from "./preview_setup.js";
import { plural } from "./model.js";
import { selectOnly } from "./selection.js";
import { adopt, command, edit, flush, followRevision, load, setSaveError, store, subscribe } from "./store.js";
import { showRelink } from "./relink.js";
import { setUpTryInstall } from "./try_install.js";
import { setUpUploads } from "./upload.js";
import { backgroundPanel } from "./sections/background.js";
import { effectsPanel } from "./sections/effects.js";
import { musicPanel } from "./sections/music.js";
import { picturesPanel } from "./sections/pictures.js";
import { settingsPanel } from "./sections/settings.js";
import { textsPanel } from "./sections/texts.js";

const TABS = [
  { id: "item", label: "Item", icon: "item" },
  { id: "settings", label: "Settings", icon: "settings" },
  { id: "effects", label: "Effects", icon: "effects" },
  { id: "background", label: "Back\u00ADground", icon: "background" },
  { id: "music", label: "Music", icon: "music" },
  { id: "texts", label: "Title, links", icon: "texts" },
  { id: "pictures", label: "Pictures", icon: "pictures" },
];

// Which tab shows the field of a problem's path.
const MUSIC_SETTINGS = ["mute", "loop", "shuffle", "play_one_random"];
function tabOfPath(path) {
  const root = path.split(/[.[]/)[0];
  if (root === "items") return "item";
  if (root === "settings") {
    const key = path.split(".")[1] || "";
    if (key === "effect_speed") return "effects";
    return MUSIC_SETTINGS.includes(key) ? "music" : "settings";
  }
  return { effects: "effects", background: "background", music: "music", masks: "pictures", preview: "pictures",
    banner: "pictures", title: "texts", author: "texts", website: "texts", exit_link: "texts",
    banner_link: "texts" }[root] || null;
}

function setUpTabs(panels) {
  const tablist = byId("tabs");
  const host = byId("panels");
  const tabs = TABS.map((t) => {
    const tab = h("button", { type: "button", role: "tab", class: "tab", id: `tab-${t.id}`, "aria-controls": `panel-${t.id}`,
      "aria-selected": "false", tabindex: "-1" }, icon(t.icon), h("span", {}, t.label), h("span", { class: "dot", hidden: true }));
    tab.addEventListener("click", () => show(t.id));
    tablist.append(tab);
    const panel = h("section", { role: "tabpanel", class: "panel", id: `panel-${t.id}`, "aria-labelledby": `tab-${t.id}`, hidden: true });
    host.append(panel);
    return { ...t, tab, panel };
  });
  tablist.addEventListener("keydown", (e) => {
    const i = tabs.findIndex((t) => t.tab === document.activeElement);
    const moves = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };
    let next = -1;
    if (e.key in moves) next = (i + moves[e.key] + tabs.length) % tabs.length;
    else if (e.key === "Home") next = 0;
    else if (e.key === "End") next = tabs.length - 1;
    if (next < 0) return;
    show(tabs[next].id);
    tabs[next].tab.focus();
    e.preventDefault();
  });
  let current = null;
  function show(id) {
    for (const t of tabs) {
      const on = t.id === id;
      t.tab.setAttribute("aria-selected", on ? "true" : "false");
      t.tab.tabIndex = on ? 0 : -1;
      t.panel.hidden = !on;
    }
    current = id;
    const refresh = panels[id];
    if (refresh) refresh({ replaced: true });
  }
  function markProblems() {
    const marked = new Set(store.problems.map((p) => tabOfPath(p.path)));
    for (const t of tabs) {
      t.tab.querySelector(".dot").hidden = !marked.has(t.id);
      t.tab.setAttribute("aria-description", marked.has(t.id) ? "has problems" : "");
    }
  }
  return { tabs, show, markProblems, current: () => current };
}

function setUpTopBar() {
  const title = byId("show-title");
  title.placeholder = "Untitled screen saver";
  title.addEventListener("input", () => edit((m) => {
    if (title.value === "") delete m.title;
    else m.title = title.value;
  }, { title: true }));
  title.addEventListener("keydown", (e) => { if (e.key === "Enter") title.blur(); });
  byId("undo").addEventListener("click", () => undoRedo("undo"));
  byId("redo").addEventListener("click", () => undoRedo("redo"));
  byId("quit").addEventListener("click", quit);
  byId("sort-name").addEventListener("click", () => sort("name"));
  byId("sort-date").addEventListener("click", () => sort("date"));

  subscribe((change) => {
    if (!store.manifest) return;
    if (change.replaced || document.activeElement !== title) {
      title.value = typeof store.manifest.title === "string" ? store.manifest.title : "";
    }
    if (!store.ended) document.title = `${title.value || "Untitled screen saver"} · Lumaframer studio`;
    byId("undo").disabled = !store.canUndo && store.save.state === "saved";
    byId("redo").disabled = !store.canRedo || store.save.state !== "saved";
    const state = byId("save-state");
    const name = store.project.manifest_name;
    const unwritten = store.save.state === "saved" && store.project.save_error;
    state.classList.toggle("failed", store.save.state === "failed" || !!unwritten);
    state.textContent = unwritten ? `Not written to ${name}: ${store.project.save_error}` : {
      // Until the page saves, a new project may have no manifest yet.
      saved: store.save.message || (store.saveCount ? `Saved in ${name}` : `Changes are saved in ${name}`),
      pending: "Saving…",
      saving: "Saving…",
      failed: `Not saved: ${store.save.message}`,
    }[store.save.state];
    state.title = state.classList.contains("failed") ? state.textContent : "";
  });
}

async function undoRedo(which) {
  if (store.ended) return;
  try {
    await command(`/api/${which}`);
    announce(which === "undo" ? "Undone." : "Redone.");
  } catch (error) {
    showActivity("history", { text: `Could not ${which}: ${error.message}`, kind: "error" });
  }
}

async function sort(by) {
  try {
    await command("/api/sort", { by });
    announce(by === "name" ? "Sorted by name." : "Sorted by the date taken.");
    showActivity("sort", { text: by === "name" ? "Items sorted by name." : "Items sorted by the date taken.", kind: "ok",
      actions: [{ label: "Undo", run: () => undoRedo("undo") }] });
  } catch (error) {
    showActivity("sort", { text: `Not sorted: ${error.message}`, kind: "error" });
  }
}

async function quit() {
  if (store.ended) return;
  if (buildRunning()) {
    // The server holds its end until a running build is done.
    showActivity("quit", { text: "A build is running.", kind: "info",
      actions: [{ label: "Quit when it is done", run: quitNow }] });
    return;
  }
  await quitNow();
}

async function quitNow() {
  try {
    await flush();
  } catch {
    // Quit anyway: the server holds every change it has acknowledged.
  }
  let answer = null;
  try {
    answer = await postJson("/api/quit", {});
  } catch (error) {
    if (error.status !== 0) {
      showActivity("quit", { text: `The studio did not quit: ${error.message}`, kind: "error" });
      return;
    }
  }
  if (answer && answer.after_build) {
    showActivity("quit", { text: "The studio ends when the build is done.", kind: "info" });
    return;
  }
  showEnded("quit");
}

// Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) everywhere; Ctrl+Shift+B builds,
// Ctrl+O adds files.
function setUpShortcuts() {
  document.addEventListener("keydown", (e) => {
    if (store.ended || !(e.ctrlKey || e.metaKey) || e.altKey) return;
    const key = e.key.toLowerCase();
    if (key === "z" || key === "y") {
      undoRedo(key === "y" || e.shiftKey ? "redo" : "undo");
      e.preventDefault();
    } else if (key === "b" && e.shiftKey) {
      startBuild();
      e.preventDefault();
    } else if (key === "o" && !e.shiftKey) {
      byId("file-picker").click();
      e.preventDefault();
    }
  });
}

// The problems pack finds: a count in the strip and a way to each one.
function setUpProblems(tabs) {
  const el = h("div", { class: "strip-part strip-problems", role: "status" });
  byId("strip").append(el);
  let next = 0;
  const goTo = () => {
    const list = store.problems;
    if (!list.length) return;
    const p = list[next % list.length];
    next += 1;
    const tab = tabOfPath(p.path);
    const item = /^items\[(\d+)\]/.exec(p.path);
    if (item) selectOnly(Number(item[1]));
    if (tab) tabs.show(tab);
    setTimeout(() => {
      const panel = tab && byId(`panel-${tab}`);
      const field = panel && panel.querySelector("[aria-invalid='true'], .problem:not([hidden])");
      if (field) {
        field.scrollIntoView({ block: "center" });
        if (field.focus) field.focus();
      }
      if (!tab || !field) showActivity("problem", { text: p.message, kind: "error" });
    }, 0);
  };
  document.addEventListener("show-problem", goTo);
  subscribe(() => {
    tabs.markProblems();
    const n = store.problems.length;
    fill(el, ...(n ? [icon("warning"), h("span", {}, `${plural(n, "problem", "problems")} to fix before building`),
      h("button", { type: "button", class: "button small", onclick: goTo }, n === 1 ? "Show" : "Show next")] : []));
    // Problems no field shows (an unknown field at the top, say) are spelt out.
    const loose = store.problems.filter((p) => !tabOfPath(p.path));
    if (loose.length) showActivity("loose-problems", { text: loose.map((p) => p.message).join(" "), kind: "error" });
  });
}

async function main() {
  let project;
  try {
    project = await load();
  } catch (error) {
    byId("ended-title").textContent = "The studio could not open the project";
    byId("ended-text").textContent = error.message;
    byId("ended").hidden = false;
    return;
  }
  document.body.classList.add("ready");
  // The effects' frames for this screen are counted ahead, for the music tab.
  postJson("/api/screen", screenSize()).catch(() => {});
  const grid = createGrid();
  const panels = {};
  const tabs = setUpTabs(panels);
  const byTab = Object.fromEntries(tabs.tabs.map((t) => [t.id, t.panel]));
  const inspector = createInspector(byTab.item);
  panels.item = (c) => inspector.refresh(c);
  const sections = {
    settings: settingsPanel(byTab.settings),
    effects: effectsPanel(byTab.effects),
    background: backgroundPanel(byTab.background),
    music: musicPanel(byTab.music),
    texts: textsPanel(byTab.texts),
    pictures: picturesPanel(byTab.pictures),
  };
  for (const [id, fields] of Object.entries(sections)) panels[id] = (c) => fields.refresh(c);
  // Only the shown panel follows each change; a panel is brought up to date when shown.
  subscribe((change) => {
    if (change.save) return;
    const id = tabs.current();
    if (id && id !== "item" && sections[id]) sections[id].refresh(change);
  });
  setUpPreviews(byTab.effects);
  setUpTopBar();
  setUpShortcuts();
  setUpProblems(tabs);
  setUpUploads((x, y) => grid.dropIndex(x, y));
  setUpBuild();
  setUpTryInstall();
  document.addEventListener("relink", showRelink);
  grid.element.addEventListener("relink", showRelink);
  grid.element.addEventListener("open-item", () => tabs.show("item"));
  connect(["hello", "project", "save", "build", "result", "build-error", "build-cancelled", "end", "try", "install"]);
  onServerEvent("save", (data) => setSaveError(data.error ?? null));
  // A change elsewhere, or the stream back after a pause.
  for (const name of ["project", "hello"]) onServerEvent(name, (data) => followRevision(data.revision));
  tabs.show("item");
  adopt(project);
  window.addEventListener("beforeunload", (e) => {
    if (store.save.state !== "saved" && !store.ended) {
      flush();
      e.preventDefault();
    }
  });
}

main();
