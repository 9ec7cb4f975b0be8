// Try and Install in the top bar. Try builds the show to a temporary file
// and runs the real player on this computer; Install, once the person has
// confirmed what it will change, builds it into their own folder and makes
// it their screen saver, then says what it changed and how to undo it. Each
// reports its own build on a line of its own: the build strip is Build's.

import { clearActivity, showActivity } from "./activity.js";
import { getJson, postJson } from "./api.js";
import { announce, byId, h } from "./dom.js";
import { onServerEvent } from "./events.js";
import { plural } from "./model.js";
import { flush, store } from "./store.js";

// "Building the screen saver to try… 3 of 6 items", with its bar.
function building(text, state) {
  const p = state.progress;
  if (!p || !p.items_total) return { text, kind: "info", progress: p ? 0 : null };
  const fraction = p.bytes_total ? p.bytes_done / p.bytes_total : p.items_done / p.items_total;
  return { text: `${text} ${p.items_done} of ${plural(p.items_total, "item", "items")}`, kind: "info",
    progress: Math.max(0, Math.min(1, fraction)) };
}

async function startTry() {
  if (store.ended) return;
  try {
    await flush();
    await postJson("/api/try", {});
  } catch (error) {
    showActivity("try", { text: `Could not try it: ${error.message}`, kind: "error" });
  }
}

function stopTry() {
  postJson("/api/try/stop", {}).catch(() => {});
}

function onTry(state) {
  const texts = {
    building: building("Building the screen saver to try…", state),
    playing: { text: "The screen saver is running: move the mouse or press a key there to end it.", kind: "info",
      actions: [{ label: "Stop it", run: stopTry }] },
    ended: { text: "The try has ended.", kind: "ok" },
    failed: { text: `The try did not run: ${state.error}`, kind: "error" },
  };
  const shown = texts[state.state];
  if (!shown) return;
  showActivity("try", shown);
  if (state.state !== "building") announce(shown.text);
  byId("try").disabled = state.state === "building" || state.state === "playing";
}

// The confirmation: what Install will change, Cancel first.
async function askInstall() {
  if (store.ended) return;
  let plan = [];
  try {
    plan = (await getJson("/api/install")).plan || [];
  } catch (error) {
    showActivity("install", { text: `Install is not available: ${error.message}`, kind: "error" });
    return;
  }
  const dialog = h("dialog", { id: "install-dialog", "aria-labelledby": "install-title", "aria-describedby": "install-plan" },
    h("form", { method: "dialog" },
      h("h2", { id: "install-title" }, "Install as your screen saver?"),
      h("p", {}, "Install will:"),
      h("ul", { id: "install-plan", class: "install-list" }, plan.map((step) => h("li", {}, step))),
      h("div", { class: "actions" },
        h("button", { type: "submit", value: "cancel", class: "button", autofocus: true }, "Cancel"),
        h("button", { type: "submit", value: "install", class: "button primary", id: "install-confirm" }, "Install"))));
  dialog.addEventListener("close", async () => {
    const yes = dialog.returnValue === "install";
    dialog.remove();
    byId("install").focus();
    if (!yes) return;
    try {
      await flush();
      await postJson("/api/install", { confirm: true });
    } catch (error) {
      showActivity("install", { text: `Not installed: ${error.message}`, kind: "error" });
    }
  });
  document.body.append(dialog);
  dialog.showModal();
}

// What Install changed and how to undo it, kept on screen until closed.
function showInstalled(state) {
  const dialog = h("dialog", { id: "installed-dialog", "aria-labelledby": "installed-title" },
    h("form", { method: "dialog" },
      h("h2", { id: "installed-title" }, "Installed"),
      h("h3", {}, "What changed"),
      h("ul", { class: "install-list" }, (state.changes || []).map((c) => h("li", {}, c))),
      h("h3", {}, "To undo it"),
      h("ul", { class: "install-list" }, (state.undo || []).map((c) => h("li", {}, c))),
      h("div", { class: "actions" }, h("button", { type: "submit", class: "button primary", autofocus: true }, "Close"))));
  dialog.addEventListener("close", () => {
    dialog.remove();
    byId("install").focus();
  });
  document.body.append(dialog);
  dialog.showModal();
}

function onInstall(state) {
  byId("install").disabled = state.state === "building";
  if (state.state === "building") {
    showActivity("install", building("Building the screen saver to install…", state));
  } else if (state.state === "done") {
    clearActivity("install");
    showActivity("install", { text: `Installed: ${state.saver}`, kind: "ok", sticky: true,
      actions: [{ label: "What changed", run: () => showInstalled(state) }] });
    announce("Installed as your screen saver.");
    showInstalled(state);
  } else if (state.state === "failed") {
    showActivity("install", { text: `Not installed: ${state.error}`, kind: "error" });
  }
}

export function setUpTryInstall() {
  byId("try").addEventListener("click", startTry);
  byId("install").addEventListener("click", askInstall);
  onServerEvent("try", onTry);
  onServerEvent("install", onInstall);
}
