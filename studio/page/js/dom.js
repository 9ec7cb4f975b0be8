// Small helpers for making elements: the page builds its views in code, so
// the markup stays free of inline script and style, as the studio's content
// policy demands.

let serial = 0;

// A fresh id for label/description links.
export function uid(prefix = "f") {
  serial += 1;
  return `${prefix}-${serial}`;
}

// h("button", { class: "x", onclick: fn, "aria-label": "Undo" }, "text", child...)
// Attributes named on* become listeners; `hidden`, `disabled`, `checked`
// and friends are set as properties; null and false leave an attribute out.
export function h(tag, attrs = {}, ...children) {
  const el = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs || {})) {
    if (value === null || value === undefined || value === false) continue;
    if (name.startsWith("on") && typeof value === "function") {
      el.addEventListener(name.slice(2), value);
    } else if (name in PROPERTIES) {
      el[PROPERTIES[name]] = value;
    } else {
      el.setAttribute(name, value === true ? "" : String(value));
    }
  }
  append(el, children);
  return el;
}

const PROPERTIES = { hidden: "hidden", disabled: "disabled", checked: "checked", value: "value", text: "textContent" };

function append(el, children) {
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    el.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

// Appends children (arrays flattened, null and false left out).
export function add(el, ...children) {
  append(el, children);
  return el;
}

// Replaces an element's children.
export function fill(el, ...children) {
  el.replaceChildren();
  append(el, children);
  return el;
}

// An icon drawn from icons/NAME.svg in the text colour (a CSS mask).
export function icon(name) {
  return h("span", { class: `icon icon-${name}`, "aria-hidden": "true" });
}

export function byId(id) {
  return document.getElementById(id);
}

// Tells screen readers about something that happened.
export function announce(text) {
  const region = byId("announcer");
  region.textContent = "";
  // A fresh text node after a moment is read even when it repeats the last one.
  setTimeout(() => { region.textContent = text; }, 30);
}
