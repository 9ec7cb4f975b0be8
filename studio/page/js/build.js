// Building the screen saver: the Build button, its options (where to write
// it, a largest picture size), progress in items and bytes as the server
// reports it, Cancel, and the result with its warnings. Editing goes on
// while it builds.

import { showActivity } from "./activity.js";
import { postJson } from "./api.js";
import { announce, byId, fill, h, icon } from "./dom.js";
import { onServerEvent } from "./events.js";
import { formatBytes, plural } from "./model.js";
import { flush, store, subscribe } from "./store.js";

const SIZES = ["3840x2160", "2560x1440", "1920x1080"];

const options = { output: "", maxSize: "" };
let state = { state: "idle" };

function part() {
  let el = byId("build-part");
  if (!el) {
    el = h("div", { id: "build-part", class: "strip-part strip-build", "aria-live": "polite" });
    byId("strip").prepend(el);
  }
  return el;
}

function defaultName() {
  const title = (store.manifest && typeof store.manifest.title === "string" && store.manifest.title.trim())
    || (store.project && store.project.manifest_name ? store.project.manifest_name.replace(/\.json$/i, "") : "")
    || "lumaframer";
  return `${title}.scr`;
}

// The file's name first, its folder after: the name is what a maker looks for.
function fileName(path) {
  return path.split(/[\\/]/).pop();
}

function folderOf(path) {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut > 0 ? path.slice(0, cut) : path;
}

function size(text) {
  return text.replace("x", " × ");
}

export async function startBuild(overrides = {}) {
  if (state.state === "running" || store.ended) return;
  if (store.problems.length) {
    // The strip counts the problems already: Build takes the user to the first.
    announce(`Fix ${plural(store.problems.length, "problem", "problems")} before building.`);
    document.dispatchEvent(new CustomEvent("show-problem"));
    return;
  }
  const body = {};
  const output = overrides.output ?? options.output;
  const maxSize = overrides.maxSize ?? options.maxSize;
  if (output) body.output = output;
  if (maxSize) body.max_size = maxSize;
  render({ state: "running", items_done: 0, items_total: 0, bytes_done: 0, bytes_total: 0 });
  try {
    await flush();
    await postJson("/api/build", body);
    announce("Building the screen saver.");
  } catch (error) {
    render({ state: "failed", error: error.message });
  }
}

async function cancel() {
  try {
    await postJson("/api/build/cancel", {});
  } catch (error) {
    showActivity("build-cancel", { text: `Could not cancel: ${error.message}`, kind: "error" });
  }
}

function optionsDialog() {
  const output = h("input", { type: "text", class: "input", id: "build-output", value: options.output,
    placeholder: defaultName(), spellcheck: "false", autocomplete: "off", "aria-describedby": "build-output-hint" });
  const reduce = h("input", { type: "checkbox", id: "build-reduce", checked: !!options.maxSize });
  const box = h("select", { id: "build-max", "aria-label": "Largest picture size" },
    SIZES.map((s) => h("option", { value: s }, size(s))));
  box.value = options.maxSize || SIZES[0];
  const dialog = h("dialog", { "aria-labelledby": "build-options-title" },
    h("form", { method: "dialog" },
      h("h2", { id: "build-options-title" }, "Build options"),
      h("div", { class: "field" }, h("label", { class: "label", for: "build-output" }, "Write the screen saver to"),
        output,
        h("p", { class: "hint", id: "build-output-hint" },
          `A file name or a full path. Empty: ${defaultName()} in the project folder.`)),
      h("div", { class: "field check" }, h("label", {}, reduce, h("span", {}, "Make large pictures smaller, to at most")), box),
      h("div", { class: "actions" },
        h("button", { type: "submit", value: "cancel", class: "button" }, "Cancel"),
        h("button", { type: "submit", value: "ok", class: "button primary" }, "Save options"))));
  dialog.addEventListener("close", () => {
    if (dialog.returnValue === "ok") {
      options.output = output.value.trim();
      options.maxSize = reduce.checked ? box.value : "";
      render(state);
    }
    dialog.remove();
  });
  document.body.append(dialog);
  dialog.showModal();
}

function progressText(p) {
  const items = p.items_total ? `${p.items_done} of ${plural(p.items_total, "item", "items")}` : "Starting";
  const bytes = p.bytes_total ? ` · ${formatBytes(p.bytes_done)} of ${formatBytes(p.bytes_total)}` : "";
  return `${items}${bytes}`;
}

// Bytes tell the progress best (items differ in size); items when no bytes are known.
function percent(p) {
  const fraction = p.bytes_total ? p.bytes_done / p.bytes_total : p.items_total ? p.items_done / p.items_total : 0;
  return Math.max(0, Math.min(100, Math.round(fraction * 100)));
}

function render(next) {
  state = next;
  const el = part();
  const build = byId("build");
  build.disabled = state.state === "running";
  build.querySelector(".label").textContent = state.state === "running" ? `Building… ${percent(state)} %` : "Build screen saver";
  const optionsButton = h("button", { type: "button", class: "button small quiet", onclick: optionsDialog }, "Build options…");
  const chosen = [options.output && `to ${options.output}`, options.maxSize && `pictures at most ${size(options.maxSize)}`]
    .filter(Boolean).join(", ");
  if (state.state === "running") {
    const bar = h("div", { class: "progress-bar" });
    bar.style.width = `${percent(state)}%`;
    fill(el,
      h("strong", {}, "Building"),
      h("div", { class: "progress", id: "build-progress", role: "progressbar", "aria-label": "Build progress",
        "aria-valuemin": 0, "aria-valuemax": 100, "aria-valuenow": percent(state),
        "aria-valuetext": progressText(state) }, bar),
      h("span", { class: "strip-text", id: "build-progress-text" }, progressText(state)),
      h("button", { type: "button", class: "button small", id: "build-cancel", onclick: cancel }, icon("cancel"), "Cancel"));
    return;
  }
  if (state.state === "done" && state.result) {
    const r = state.result;
    fill(el,
      h("span", { class: "ok-mark" }, icon("check")),
      h("span", { class: "strip-text", id: "build-result" },
        `Built ${fileName(r.path)}: ${plural(r.items, "item", "items")}, ${formatBytes(r.bytes)}, in ${folderOf(r.path)}.`),
      optionsButton,
      warnings(r.warnings || []));
    return;
  }
  const text = {
    idle: `Build writes ${defaultName()} into the project folder${chosen ? ` (${chosen})` : ""}.`,
    cancelled: "Build cancelled. Nothing was written.",
    failed: `Build failed: ${state.error || "the studio gave no reason"}`,
  }[state.state] || "";
  fill(el,
    state.state === "failed" ? h("span", { class: "fail-mark" }, icon("warning")) : null,
    h("span", { class: "strip-text", id: "build-result" }, text),
    optionsButton);
}

// Warnings of the last build; one that offers a largest picture size gets
// a button that builds again with it.
function warnings(list) {
  if (!list.length) return null;
  return h("div", { class: "warnings" }, list.map((w) => {
    const message = typeof w === "string" ? w : w.message;
    const maxSize = typeof w === "object" && w.max_size;
    return h("div", { class: "notice warning" }, icon("warning"), h("p", {}, message),
      maxSize ? h("button", { type: "button", class: "button small", onclick: () => {
        options.maxSize = maxSize;
        startBuild({ maxSize });
      } }, `Build again with pictures at most ${size(maxSize)}`) : null);
  }));
}

// The server's status of the current or last build, as the strip shows it.
function fromStatus(b) {
  if (!b || typeof b !== "object") return { state: "idle" };
  if (b.running) return { state: "running", ...(b.progress || {}) };
  if (b.result) return { state: "done", result: b.result };
  if (b.error) return { state: "failed", error: b.error };
  if (b.cancelled) return { state: "cancelled" };
  return { state: "idle" };
}

export function setUpBuild() {
  byId("build").addEventListener("click", () => startBuild());
  // On connecting (a reload, or the stream back after a pause) the server
  // tells how the last build stands.
  onServerEvent("hello", (data) => {
    const next = fromStatus(data.build);
    if (next.state !== "idle" || state.state === "running") render(next);
  });
  onServerEvent("build", (p) => render({ state: "running", ...p }));
  onServerEvent("result", (r) => {
    render({ state: "done", result: r });
    announce(`The screen saver is built: ${plural(r.items, "item", "items")}, ${formatBytes(r.bytes)}.`);
  });
  onServerEvent("build-error", (e) => render({ state: "failed", error: e.error || e.message }));
  onServerEvent("build-cancelled", () => render({ state: "cancelled" }));
  subscribe((change) => {
    if (change.replaced && store.project && store.project.build && state.state === "idle") {
      render(fromStatus(store.project.build));
    } else if (state.state === "idle" && !change.save) {
      render(state);
    }
  });
  render(state);
}

export function buildRunning() {
  return state.state === "running";
}
