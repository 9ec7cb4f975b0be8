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

function pathsOf(spec) {
  if (!spec.path) return [];
  return typeof spec.path === "function" ? spec.path() : [spec.path];
}

function placeholderOf(spec, value) {
  if (value === MIXED) return "Mixed";
  return (typeof spec.placeholder === "function" ? spec.placeholder() : spec.placeholder) || "";
}

function editable(control, change) {
  return change.replaced || document.activeElement !== control;
}

export function textField(spec) {
  const control = spec.multiline
    ? h("textarea", { rows: spec.rows || 2, spellcheck: spec.spellcheck ?? true })
    : h("input", { type: spec.type || "text", spellcheck: spec.spellcheck ?? false, autocomplete: "off" });
  if (spec.id) control.id = spec.id;
  if (spec.list) control.setAttribute("list", spec.list);
  if (spec.inputmode) control.setAttribute("inputmode", spec.inputmode);
  const counter = spec.maxLength ? h("span", { class: "counter", "aria-hidden": "true" }) : null;
  const parts = frame({ ...spec, control, after: counter });
  const showCount = () => {
    if (!counter) return;
    counter.hidden = control.value === "" && control.placeholder === "Mixed";
    counter.textContent = `${control.value.length} / ${spec.maxLength}`;
    counter.classList.toggle("over", control.value.length > spec.maxLength);
  };
  control.addEventListener("input", () => {
    spec.set(control.value);
    showCount();
  });
  return {
    el: parts.el,
    control,
    refresh(change = {}) {
      const value = spec.get();
      if (editable(control, change)) {
        control.value = value === MIXED || value === undefined || value === null ? "" : String(value);
        control.placeholder = placeholderOf(spec, value);
      }
      showCount();
      showProblems(parts, control, pathsOf(spec));
    },
  };
}

// A whole number kept to min..max when the user leaves the field; empty
// means "not set" where spec.optional says so.
export function numberField(spec) {
  const control = h("input", { type: "number", min: spec.min, max: spec.max, step: 1, inputmode: "numeric", id: spec.id });
  const unit = spec.unit ? h("span", { class: "unit", "aria-hidden": "true" }, spec.unit) : null;
  const parts = frame({ ...spec, control, after: unit });
  const read = (clamp) => {
    if (control.value.trim() === "") return spec.optional ? undefined : null;
    let n = Math.round(Number(control.value));
    if (!Number.isFinite(n)) return null;
    if (clamp) n = Math.min(spec.max, Math.max(spec.min, n));
    return n;
  };
  control.addEventListener("input", () => {
    const n = read(false);
    if (n === null) return;
    if (n !== undefined && (n < spec.min || n > spec.max)) return; // kept on leaving the field
    spec.set(n);
  });
  control.addEventListener("change", () => {
    const n = read(true);
    if (n === null) return;
    if (n !== undefined) control.value = String(n);
    spec.set(n);
  });
  return {
    el: parts.el,
    control,
    refresh(change = {}) {
      const value = spec.get();
      if (editable(control, change)) {
        control.value = typeof value === "number" ? String(value) : "";
        control.placeholder = placeholderOf(spec, value);
      }
      showProblems(parts, control, pathsOf(spec));
    },
  };
}

export function checkField(spec) {
  const control = h("input", { type: "checkbox", id: spec.id });
  const hintEl = spec.hint ? h("p", { class: "hint", id: uid("hint") }, spec.hint) : null;
  const problemEl = h("p", { class: "problem", id: uid("problem"), hidden: true, role: "alert" });
  control.setAttribute("aria-describedby", [hintEl && hintEl.id, problemEl.id].filter(Boolean).join(" "));
  const el = h("div", { class: "field check" }, h("label", {}, control, h("span", {}, spec.label)), hintEl, problemEl);
  const parts = { el, problemEl };
  control.addEventListener("change", () => spec.set(control.checked));
  return {
    el,
    control,
    refresh() {
      const value = spec.get();
      control.indeterminate = value === MIXED;
      control.checked = value === true;
      if (spec.disabled) control.disabled = spec.disabled();
      showProblems(parts, control, pathsOf(spec));
    },
  };
}

// options: [{ value, label }] or a function giving them (lists that follow the project).
export function selectField(spec) {
  const control = h("select", { id: spec.id });
  const parts = frame({ ...spec, control });
  let shown = "";
  const options = () => (typeof spec.options === "function" ? spec.options() : spec.options);
  control.addEventListener("change", () => {
    const chosen = options().find((o) => String(o.value) === control.value);
    if (chosen) spec.set(chosen.value);
  });
  return {
    el: parts.el,
    control,
    refresh() {
      const list = options();
      const value = spec.get();
      const key = JSON.stringify(list) + (value === MIXED ? "#mixed" : "");
      if (key !== shown) {
        shown = key;
        control.replaceChildren(
          ...(value === MIXED ? [h("option", { value: "\u0000mixed", disabled: true }, "Mixed")] : []),
          ...list.map((o) => h("option", { value: String(o.value) }, o.label)));
      }
      control.value = value === MIXED ? "\u0000mixed" : String(value);
      if (control.selectedIndex < 0 && list.length) control.selectedIndex = 0;
      if (spec.disabled) control.disabled = spec.disabled();
      showProblems(parts, control, pathsOf(spec));
    },
  };
}

export function colourField(spec) {
  const control = h("input", { type: "color", id: spec.id });
  const text = h("output", { class: "colour-code", "aria-hidden": "true" });
  const parts = frame({ ...spec, control, after: text });
  control.addEventListener("input", () => {
    text.textContent = control.value.toUpperCase();
    spec.set(control.value.toUpperCase());
  });
  return {
    el: parts.el,
    control,
    refresh(change = {}) {
      const value = spec.get();
      if (editable(control, change)) control.value = value === MIXED ? "#808080" : value.toLowerCase();
      text.textContent = value === MIXED ? "Mixed" : value;
      showProblems(parts, control, pathsOf(spec));
    },
  };
}

// Radio buttons in a fieldset; options: [{ value, label, hint }].
export function radioField(spec) {
  const name = uid("radio");
  const problemEl = h("p", { class: "problem", id: uid("problem"), hidden: true, role: "alert" });
  const inputs = spec.options.map((o) => {
    const input = h("input", { type: "radio", name, value: String(o.value), id: spec.id && `${spec.id}-${o.value}` });
    input.addEventListener("change", () => { if (input.checked) spec.set(o.value); });
    return { input, option: o };
  });
  const el = h("fieldset", { class: "field radios" }, h("legend", {}, spec.label),
    inputs.map(({ input, option }) => h("label", { class: "radio" }, input, h("span", {}, option.label))),
    spec.hint ? h("p", { class: "hint" }, spec.hint) : null, problemEl);
  const parts = { el, problemEl };
  return {
    el,
    refresh() {
      const value = spec.get();
      for (const { input, option } of inputs) {
        input.checked = value !== MIXED && option.value === value;
        if (spec.disabled) input.disabled = spec.disabled(option.value);
      }
      showProblems(parts, el, pathsOf(spec));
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
