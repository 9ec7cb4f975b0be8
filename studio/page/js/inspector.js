// The inspector: what the selected items show, for one item or many at
// once (a field whose items disagree says "Mixed"; changing it sets them
// all). Time, size mode, mask and every caption field, captions from the
// photos' own date and title, and room for the item's preview.

import { showActivity } from "./activity.js";
import { fill, h, icon } from "./dom.js";
import { FieldSet, MIXED, checkField, colourField, numberField, selectField, textField } from "./fields.js";
import { removeSelected, showSeconds } from "./grid.js";
import {
  CAPTION_DEFAULTS, captionField, child, colourHex, field, formatBytes, itemFile, itemObject, items, plural,
  pruneChild, setMember, tidyItem,
} from "./model.js";
import { createItemPreview } from "./preview_item.js";
import { previewStage } from "./preview_setup.js";
import { onSelection, selected } from "./selection.js";
import { command, edit, store, subscribe } from "./store.js";

export const SIZE_MODES = [
  { value: "fit", label: "Fit the screen, keeping its shape" },
  { value: "stretch", label: "Stretch to fill the screen" },
  { value: "center", label: "Its own size, centred" },
  { value: "random", label: "Its own size, at a random place" },
];

export const POSITIONS = [
  { value: "top-left", label: "Top left" },
  { value: "top-center", label: "Top centre" },
  { value: "top-right", label: "Top right" },
  { value: "center", label: "Centre" },
  { value: "bottom-left", label: "Bottom left" },
  { value: "bottom-center", label: "Bottom centre" },
  { value: "bottom-right", label: "Bottom right" },
];

// The numbers a manifest may use instead of the words, as pack reads them.
const POSITION_NUMBERS = ["top-left", "top-right", "top-center", "bottom-left", "bottom-right", "bottom-center", "center"];
const SIZE_NUMBERS = ["fit", "stretch", "center", "random"];
const STYLES = [
  { value: "bold", label: "Bold", bit: 2 },
  { value: "italic", label: "Italic", bit: 4 },
  { value: "underline", label: "Underline", bit: 1 },
  { value: "strikeout", label: "Strikeout", bit: 8 },
];

const FONTS = ["Arial", "Calibri", "Cambria", "Comic Sans MS", "Consolas", "Courier New", "Georgia", "Segoe UI",
  "Tahoma", "Times New Roman", "Trebuchet MS", "Verdana"];

const PATTERNS = [
  { label: "Date", pattern: "{date:%d %B %Y}" },
  { label: "Date · title", pattern: "{date:%d %B %Y} · {title}" },
  { label: "Title", pattern: "{title}" },
  { label: "File name", pattern: "{file}" },
];

export function sizeModeWord(value) {
  if (typeof value === "number") return value < 0 ? "" : SIZE_NUMBERS[value] ?? "";
  return typeof value === "string" ? value : "";
}

function positionWord(value) {
  if (typeof value === "number") return POSITION_NUMBERS[value] ?? CAPTION_DEFAULTS.position;
  return typeof value === "string" ? value : CAPTION_DEFAULTS.position;
}

function styleWords(value) {
  if (typeof value === "number") return STYLES.filter((s) => value & s.bit).map((s) => s.value);
  return Array.isArray(value) ? value : [];
}

// The selected items' common value of read(item), or MIXED.
function common(read) {
  const list = items(store.manifest);
  const values = selected().map((i) => read(list[i]));
  if (!values.length) return undefined;
  const first = JSON.stringify(values[0]);
  return values.every((v) => JSON.stringify(v) === first) ? values[0] : MIXED;
}

// Changes every selected item in one edit (one step to undo).
function forSelected(change) {
  edit((m) => {
    for (const i of selected()) {
      change(itemObject(m, i), i);
      tidyItem(m, i);
    }
  }, { items: true });
}

function setCaption(key, value) {
  forSelected((item) => {
    const caption = child(item, "caption");
    setMember(caption, key, value);
    pruneChild(item, "caption");
  });
}

function captionPaths(key) {
  return () => selected().map((i) => `items[${i}].caption.${key}`);
}

function itemPaths(key) {
  return () => selected().map((i) => `items[${i}].${key}`);
}

export function createInspector(panel) {
  const fields = new FieldSet();
  const title = h("h2", {});
  const subtitle = h("span", { class: "muted" });
  const missingNote = h("div", { class: "notice danger", hidden: true });
  const preview = createItemPreview({ onPlayEffect: () => previewStage()?.playEffect("random", preview.size()) });

  const time = numberField({
    id: "item-seconds", label: "Time on screen", unit: "seconds", min: 1, max: 86400, optional: true,
    placeholder: () => String(showSeconds()),
    hint: "Empty: the show's time.",
    get: () => common((item) => (Number.isInteger(field(item, "seconds")) && field(item, "seconds") > 0
      ? field(item, "seconds") : undefined)),
    set: (n) => forSelected((item) => setMember(item, "seconds", n)),
    path: itemPaths("seconds"),
  });
  const size = selectField({
    id: "item-size_mode", label: "Size on screen",
    options: () => [{ value: "", label: "The show's setting" }, ...SIZE_MODES],
    get: () => common((item) => sizeModeWord(field(item, "size_mode"))),
    set: (v) => forSelected((item) => setMember(item, "size_mode", v === "" ? undefined : v)),
    path: itemPaths("size_mode"),
  });
  const mask = selectField({
    id: "item-mask", label: "Mask",
    options: () => [{ value: -1, label: "No mask" },
      ...(Array.isArray(store.manifest.masks) ? store.manifest.masks : []).map((m, i) => ({ value: i, label: `${i + 1}. ${m}` }))],
    get: () => common((item) => (Number.isInteger(field(item, "mask")) ? field(item, "mask") : -1)),
    set: (v) => forSelected((item) => setMember(item, "mask", v < 0 ? undefined : v)),
    disabled: () => !(Array.isArray(store.manifest.masks) && store.manifest.masks.length),
    hint: "Masks are added under Pictures.",
    path: itemPaths("mask"),
  });

  const text = textField({
    id: "item-caption", label: "Caption", multiline: true, rows: 2, maxLength: 251, spellcheck: true,
    get: () => common((item) => captionField(item, "text") ?? ""),
    set: (v) => setCaption("text", v === "" ? undefined : v),
    path: captionPaths("text"),
  });

  // Captions from the photos' date, title or name.
  const pattern = h("input", { type: "text", class: "input", id: "caption-pattern", value: PATTERNS[1].pattern,
    spellcheck: "false", autocomplete: "off", "aria-describedby": "caption-pattern-hint" });
  const applyPattern = h("button", { type: "button", class: "button", id: "caption-from-photos" }, "Set captions");
  applyPattern.addEventListener("click", async () => {
    const chosen = selected();
    if (!chosen.length || !pattern.value.trim()) return;
    applyPattern.disabled = true;
    try {
      await command("/api/captions", { items: chosen, pattern: pattern.value });
      showActivity("captions", { text: `Captions set on ${plural(chosen.length, "item", "items")}.`, kind: "ok" });
    } catch (error) {
      showActivity("captions", { text: `Captions were not set: ${error.message}`, kind: "error" });
    } finally {
      applyPattern.disabled = false;
    }
  });
  const patternBox = h("div", { class: "field" },
    h("label", { class: "label", for: "caption-pattern" }, "Caption from the photos"),
    h("div", { class: "control" }, pattern, applyPattern),
    h("div", { class: "pattern-presets" }, PATTERNS.map((p) => h("button", {
      type: "button", class: "button small", onclick: () => { pattern.value = p.pattern; pattern.focus(); },
    }, p.label))),
    h("p", { class: "hint", id: "caption-pattern-hint" },
      "{date:%d %B %Y} is the date taken, {title} the title or description, {file} the file name. "
      + "An item without one gets the rest of the pattern."));

  const font = textField({
    label: "Font", list: "font-names", placeholder: "The system's",
    get: () => common((item) => captionField(item, "font") ?? ""),
    set: (v) => setCaption("font", v === "" ? undefined : v),
    path: captionPaths("font"),
  });
  const fontSize = numberField({
    label: "Size", unit: "pt", min: 1, max: 1000,
    get: () => common((item) => captionField(item, "size") ?? CAPTION_DEFAULTS.size),
    set: (n) => setCaption("size", n),
    path: captionPaths("size"),
  });
  const styleBoxes = STYLES.map((s) => {
    const box = h("input", { type: "checkbox" });
    box.addEventListener("change", () => forSelected((item) => {
      const caption = child(item, "caption");
      const now = new Set(styleWords(caption.style));
      if (box.checked) now.add(s.value);
      else now.delete(s.value);
      const words = STYLES.map((x) => x.value).filter((w) => now.has(w));
      setMember(caption, "style", words.length ? words : undefined);
      pruneChild(item, "caption");
    }));
    return { box, style: s, el: h("label", { class: "toggle" }, box, s.label) };
  });
  const styleField = h("fieldset", { class: "field" }, h("legend", {}, "Style"),
    h("div", { class: "toggles" }, styleBoxes.map((s) => s.el)));
  const colour = colourField({
    label: "Text colour",
    get: () => common((item) => colourHex(captionField(item, "color"), CAPTION_DEFAULTS.color)),
    set: (v) => setCaption("color", v),
    path: captionPaths("color"),
  });
  const backColour = colourField({
    label: "Box colour",
    get: () => common((item) => colourHex(captionField(item, "back_color"), CAPTION_DEFAULTS.back_color)),
    set: (v) => setCaption("back_color", v),
    path: captionPaths("back_color"),
  });
  const position = selectField({
    label: "Position", options: POSITIONS,
    get: () => common((item) => positionWord(captionField(item, "position"))),
    set: (v) => setCaption("position", v),
    path: captionPaths("position"),
  });
  const margin = numberField({
    label: "Margin", unit: "px", min: 0, max: 10000,
    get: () => common((item) => captionField(item, "margin") ?? CAPTION_DEFAULTS.margin),
    set: (n) => setCaption("margin", n),
    path: captionPaths("margin"),
  });
  const box = checkField({
    label: "Box behind the text",
    get: () => common((item) => !(captionField(item, "transparent") ?? false)),
    set: (on) => setCaption("transparent", !on),
    path: captionPaths("transparent"),
  });
  const shadow = checkField({
    label: "Shadow",
    get: () => common((item) => !!captionField(item, "shadow")),
    set: (on) => setCaption("shadow", on),
    path: captionPaths("shadow"),
  });
  const multiLine = checkField({
    label: "Several lines",
    hint: "Breaks the caption at its line ends and where it is too wide.",
    get: () => common((item) => !!captionField(item, "multi_line")),
    set: (on) => setCaption("multi_line", on),
    path: captionPaths("multi_line"),
  });
  const removeCaption = h("button", { type: "button", class: "button small" }, "Remove caption");
  removeCaption.addEventListener("click", () => forSelected((item) => setMember(item, "caption", undefined)));
  const removeItems = h("button", { type: "button", class: "button danger", onclick: removeSelected },
    icon("remove"), h("span", {}, "Remove from the show"));

  const body = h("div", {},
    h("div", { class: "inspector-head" }, title, subtitle),
    missingNote,
    preview.element,
    h("section", { class: "group", "aria-label": "On screen" },
      fields.add(time), fields.add(size), fields.add(mask)),
    h("section", { class: "group", "aria-labelledby": "caption-heading" },
      h("h3", { id: "caption-heading" }, "Caption"),
      fields.add(text),
      patternBox,
      h("div", { class: "row" }, fields.add(font), fields.add(fontSize)),
      styleField,
      h("div", { class: "row" }, fields.add(colour), fields.add(backColour)),
      h("div", { class: "row" }, fields.add(position), fields.add(margin)),
      fields.add(box), fields.add(shadow), fields.add(multiLine),
      h("div", { class: "actions" }, removeCaption)),
    h("div", { class: "group actions" }, removeItems),
    h("datalist", { id: "font-names" }, FONTS.map((f) => h("option", { value: f }))));
  const none = h("div", { class: "nothing-selected" }, icon("item"),
    h("p", {}, "Select an item to set its time, size and caption."),
    h("p", { class: "hint" }, "Shift or Control with a click selects several."));
  panel.append(body, none);

  function refresh(change = {}) {
    if (!store.manifest) return;
    const chosen = selected();
    body.hidden = chosen.length === 0;
    none.hidden = chosen.length > 0;
    if (!chosen.length) return;
    const list = items(store.manifest);
    const files = new Map(((store.project && store.project.files) || []).map((f) => [f.name, f]));
    const missing = chosen.filter((i) => files.get(itemFile(list[i]))?.missing);
    if (chosen.length === 1) {
      const file = itemFile(list[chosen[0]]);
      const info = files.get(file);
      title.textContent = file;
      subtitle.textContent = `Item ${chosen[0] + 1} of ${list.length}${info && info.size ? ` · ${formatBytes(info.size)}` : ""}`;
      preview.element.hidden = missing.length > 0;
      if (!missing.length) preview.refresh();
    } else {
      title.textContent = `${chosen.length} items`;
      subtitle.textContent = "Changes apply to all of them.";
      preview.element.hidden = true;
    }
    missingNote.hidden = missing.length === 0;
    if (missing.length) {
      fill(missingNote, icon("warning"),
        h("p", {}, chosen.length === 1
          ? `${itemFile(list[chosen[0]])} is not in the project folder any more.`
          : `${plural(missing.length, "file is", "files are")} not in the project folder any more.`),
        h("button", { type: "button", class: "button small", onclick: () => document.dispatchEvent(new CustomEvent("relink")) },
          icon("find"), "Find in folder…"));
    }
    fields.refresh(change);
    for (const s of styleBoxes) {
      const v = common((item) => styleWords(captionField(item, "style")).includes(s.style.value));
      s.box.indeterminate = v === MIXED;
      s.box.checked = v === true;
    }
  }

  subscribe((change) => { if (!change.save) refresh(change); });
  onSelection(() => refresh({ replaced: true }));
  return { refresh };
}
