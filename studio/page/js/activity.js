// Activities and messages shown in the bottom strip beside the build: an
// upload in progress, a finished action, an error. Each has an id, so a
// newer message of the same activity replaces the older one.

import { byId, h, icon } from "./dom.js";

const shown = new Map();

function area() {
  let el = byId("activity");
  if (!el) {
    el = h("div", { id: "activity", class: "strip-part strip-activity", role: "status" });
    byId("strip").append(el);
  }
  return el;
}

// kind: "info" | "ok" | "error"; actions: [{ label, run }]; progress 0..1.
export function showActivity(id, { text, kind = "info", actions = [], progress = null, sticky = false }) {
  const old = shown.get(id);
  if (old) clearTimeout(old.timer);
  const el = h("div", { class: `activity ${kind}` },
    kind === "error" ? icon("warning") : kind === "ok" ? icon("check") : null,
    h("span", { class: "strip-text" }, text),
    progress === null ? null : h("span", { class: "progress small", "aria-hidden": "true" },
      h("span", { class: "progress-bar" })),
    actions.map((a) => h("button", { type: "button", class: "button small", onclick: a.run }, a.label)),
    h("button", { type: "button", class: "button small quiet icon-only", "aria-label": "Dismiss", title: "Dismiss",
      onclick: () => clearActivity(id) }, icon("close")));
  if (progress !== null) el.querySelector(".progress-bar").style.width = `${Math.round(progress * 100)}%`;
  if (old) old.el.replaceWith(el);
  else area().append(el);
  const record = { el, timer: 0 };
  // Good news fades by itself; errors stay until dismissed.
  if (kind === "ok" && !sticky) record.timer = setTimeout(() => clearActivity(id), 8000);
  shown.set(id, record);
}

export function clearActivity(id) {
  const old = shown.get(id);
  if (!old) return;
  clearTimeout(old.timer);
  old.el.remove();
  shown.delete(id);
}
