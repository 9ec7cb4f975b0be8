// Labelled controls bound to a part of the manifest. Each field reads its
// value with get() and writes it with set(value); refresh() shows the
// current value (leaving alone the control being typed in, unless the
// manifest was replaced) and the problems pack finds at the field's paths.

import { h, uid } from "./dom.js";
import { store } from "./store.js";

// What get() answers when the selected items disagree.
export const MIXED = Symbol("mixed");

function problemsFor(paths) {
  const wanted = new Set(paths);
  return store.problems.filter((p) => wanted.has(p.path));
}

// The common frame: label, control, hint and the problem line.
function frame({ label, hint, control, className = "", after = null, labelHidden = false }) {
  const hintEl = hint ? h("p", { class: "hint", id: uid("hint") }, hint) : null;
  const problemEl = h("p", { class: "problem", id: uid("problem"), hidden: true, role: "alert" });
  control.id = control.id || uid("c");
  const described = [hintEl && hintEl.id, problemEl.id].filter(Boolean).join(" ");
  control.setAttribute("aria-describedby", described);
  const labelEl = h("label", { for: control.id, class: labelHidden ? "visually-hidden" : "label" }, label);
  const el = h("div", { class: `field ${className}` }, labelEl, h("div", { class: "control" }, control, after), hintEl,
    problemEl);
  return { el, problemEl, labelEl, hintEl };
}

function showProblems(parts, control, paths) {
  const found = problemsFor(paths);
  parts.problemEl.hidden = found.length === 0;
  parts.problemEl.textContent = found.map((p) => p.message).join("\n");
  control.setAttribute("aria-invalid", found.length ? "true" : "false");
  parts.el.classList.toggle("has-problem", found.length > 0);
}

function pathsOf(def) {
  if (!def.path) return [];
  return typeof def.path === "function" ? def.path() : [def.path];
}

function placeholderOf(def, value) {
  if (value === MIXED) return "Mixed";
  return (typeof def.placeholder === "function" ? def.placeholder() : def.placeholder) || "";
}

function editable(control, change) {
  return change.replaced || document.activeElement !== control;
}

export function textField(def) {
  const control = def.multiline
    ? h("textarea", { rows: def.rows || 2, spellcheck: def.spellcheck ?? true })
    : h("input", { type: def.type || "text", spellcheck: def.spellcheck ?? false, autocomplete: "off" });
  if (def.id) control.id = def.id;
  if (def.list) control.setAttribute("list", def.list);
  if (def.inputmode) control.setAttribute("inputmode", def.inputmode);
  const counter = def.maxLength ? h("span", { class: "counter", "aria-hidden": "true" }) : null;
  const parts = frame({ ...def, control, after: counter });
  const showCount = () => {
    if (!counter) return;
    counter.hidden = control.value === "" && control.placeholder === "Mixed";
    counter.textContent = `${control.value.length} / ${def.maxLength}`;
    counter.classList.toggle("over", control.value.length > def.maxLength);
  };
  control.addEventListener("input", () => {
    def.set(control.value);
    showCount();
  });
  return {
    el: parts.el,
    control,
    refresh(change = {}) {
      const value = def.get();
      if (editable(control, change)) {
        control.value = value === MIXED || value === undefined || value === null ? "" : String(value);
        control.placeholder = placeholderOf(def, value);
      }
      showCount();
      showProblems(parts, control, pathsOf(def));
    },
  };
}

// A whole number kept to min..max when the user leaves the field; empty
// means "not set" where def.optional says so.
export function numberField(def) {
  const control = h("input", { type: "number", min: def.min, max: def.max, step: 1, inputmode: "numeric", id: def.id });
  const unit = def.unit ? h("span", { class: "unit", "aria-hidden": "true" }, def.unit) : null;
  const parts = frame({ ...def, control, after: unit });
  const read = (clamp) => {
    if (control.value.trim() === "") return def.optional ? undefined : null;
    let n = Math.round(Number(control.value));
    if (!Number.isFinite(n)) return null;
    if (clamp) n = Math.min(def.max, Math.max(def.min, n));
    return n;
  };
  control.addEventListener("input", () => {
    const n = read(false);
    if (n === null) return;
    if (n !== undefined && (n < def.min || n > def.max)) return; // kept on leaving the field
    def.set(n);
  });
  control.addEventListener("change", () => {
    const n = read(true);
    if (n === null) return;
    if (n !== undefined) control.value = String(n);
    def.set(n);
  });
  return {
    el: parts.el,
    control,
    refresh(change = {}) {
      const value = def.get();
      if (editable(control, change)) {
        control.value = typeof value === "number" ? String(value) : "";
        control.placeholder = placeholderOf(def, value);
      }
      showProblems(parts, control, pathsOf(def));
    },
  };
}

export function checkField(def) {
  const control = h("input", { type: "checkbox", id: def.id });
  const hintEl = def.hint ? h("p", { class: "hint", id: uid("hint") }, def.hint) : null;
  const problemEl = h("p", { class: "problem", id: uid("problem"), hidden: true, role: "alert" });
  control.setAttribute("aria-describedby", [hintEl && hintEl.id, problemEl.id].filter(Boolean).join(" "));
  const el = h("div", { class: "field check" }, h("label", {}, control, h("span", {}, def.label)), hintEl, problemEl);
  const parts = { el, problemEl };
  control.addEventListener("change", () => def.set(control.checked));
  return {
    el,
    control,
    refresh() {
      const value = def.get();
      control.indeterminate = value === MIXED;
      control.checked = value === true;
      if (def.disabled) control.disabled = def.disabled();
      showProblems(parts, control, pathsOf(def));
    },
  };
}

// options: [{ value, label }] or a function giving them (lists that follow the project).
export function selectField(def) {
  const control = h("select", { id: def.id });
  const parts = frame({ ...def, control });
  let shown = "";
  const options = () => (typeof def.options === "function" ? def.options() : def.options);
  control.addEventListener("change", () => {
    const chosen = options().find((o) => String(o.value) === control.value);
    if (chosen) def.set(chosen.value);
  });
  return {
    el: parts.el,
    control,
    refresh() {
      const list = options();
      const value = def.get();
      const key = JSON.stringify(list) + (value === MIXED ? "#mixed" : "");
      if (key !== shown) {
        shown = key;
        control.replaceChildren(
          ...(value === MIXED ? [h("option", { value: "\u0000mixed", disabled: true }, "Mixed")] : []),
          ...list.map((o) => h("option", { value: String(o.value) }, o.label)));
      }
      control.value = value === MIXED ? "\u0000mixed" : String(value);
      if (control.selectedIndex < 0 && list.length) control.selectedIndex = 0;
      if (def.disabled) control.disabled = def.disabled();
      showProblems(parts, control, pathsOf(def));
    },
  };
}

export function colourField(def) {
  const control = h("input", { type: "color", id: def.id });
  const text = h("output", { class: "colour-code", "aria-hidden": "true" });
  const parts = frame({ ...def, control, after: text });
  control.addEventListener("input", () => {
    text.textContent = control.value.toUpperCase();
    def.set(control.value.toUpperCase());
  });
  return {
    el: parts.el,
    control,
    refresh(change = {}) {
      const value = def.get();
      if (editable(control, change)) control.value = value === MIXED ? "#808080" : value.toLowerCase();
      text.textContent = value === MIXED ? "Mixed" : value;
      showProblems(parts, control, pathsOf(def));
    },
  };
}

// Radio buttons in a fieldset; options: [{ value, label, hint }].
export function radioField(def) {
  const name = uid("radio");
  const problemEl = h("p", { class: "problem", id: uid("problem"), hidden: true, role: "alert" });
  const inputs = def.options.map((o) => {
    const input = h("input", { type: "radio", name, value: String(o.value), id: def.id && `${def.id}-${o.value}` });
    input.addEventListener("change", () => { if (input.checked) def.set(o.value); });
    return { input, option: o };
  });
  const el = h("fieldset", { class: "field radios" }, h("legend", {}, def.label),
    inputs.map(({ input, option }) => h("label", { class: "radio" }, input, h("span", {}, option.label))),
    def.hint ? h("p", { class: "hint" }, def.hint) : null, problemEl);
  const parts = { el, problemEl };
  return {
    el,
    refresh() {
      const value = def.get();
      for (const { input, option } of inputs) {
        input.checked = value !== MIXED && option.value === value;
        if (def.disabled) input.disabled = def.disabled(option.value);
      }
      showProblems(parts, el, pathsOf(def));
    },
  };
}

// A group of fields refreshed together.
export class FieldSet {
  constructor() {
    this.fields = [];
  }

  add(field) {
    this.fields.push(field);
    return field.el;
  }

  refresh(change) {
    for (const f of this.fields) f.refresh(change);
  }
}
