// The show's settings as the screen saver's own settings dialog offers
// them, with its ranges and rules: a time of 1 to 60 seconds, the position
// only for items at their own size, and at least one way to end the run.
// Also the dialog's pages a maker may hide.

import { add, h } from "../dom.js";
import { FieldSet, checkField, numberField, radioField } from "../fields.js";
import { bound, catalogueSetting, read, write } from "./bind.js";

const ORDERS = [
  { value: "sequential", label: "In the order of the items" },
  { value: "random", label: "Random (an item may come again soon)" },
  { value: "mixed", label: "Shuffled (each item once a round)" },
];
const ORDER_NUMBERS = ["sequential", "random", "mixed"];
const SIZE_NUMBERS = ["fit", "stretch", "center", "random"];

const EXITS = [
  { key: "exit_mouse_move", label: "Moving the mouse" },
  { key: "exit_mouse_button", label: "Clicking a mouse button" },
  { key: "exit_keyboard", label: "Pressing a key" },
];

const PAGES = [
  { key: "hide_general_tab", label: "General (time, order, start)" },
  { key: "hide_position_tab", label: "Position (size and place)" },
  { key: "hide_effects_tab", label: "Effects" },
  { key: "hide_sound_tab", label: "Sound", hint: "The Sound page is shown whenever the show has music, as the player does." },
  { key: "hide_behavior_tab", label: "Behavior (how the screen saver ends)" },
];

export function range(key, min, max) {
  const entry = catalogueSetting(key);
  return { min: entry && Number.isInteger(entry.min) ? entry.min : min, max: entry && Number.isInteger(entry.max) ? entry.max : max };
}

export function settingsPanel(panel) {
  const fields = new FieldSet();
  const seconds = range("seconds", 1, 60);

  const time = numberField({
    label: "Show each item for", unit: "seconds", ...seconds,
    hint: `From ${seconds.min} to ${seconds.max} seconds, as in the screen saver's settings. An item may have its own time.`,
    ...bound("settings", "seconds", 5),
  });
  const order = radioField({
    label: "Order", options: ORDERS,
    ...bound("settings", "display_order", "sequential", (v) => (typeof v === "number" ? ORDER_NUMBERS[v] ?? "sequential" : v)),
  });
  const desktop = checkField({
    label: "Begin with a transition from the desktop", ...bound("settings", "desktop_start", false),
  });
  const intro = checkField({
    label: "The first item is an introduction",
    hint: "Shown once at the start, then never again.",
    ...bound("settings", "intro_item", false),
  });

  // Size: fit, stretch, or the item's own size, which then takes a place.
  const sizeWord = () => {
    const v = read("settings", "size_mode", "fit");
    return typeof v === "number" ? SIZE_NUMBERS[v] ?? "fit" : v;
  };
  const size = radioField({
    id: "settings-size", label: "Size",
    options: [
      { value: "fit", label: "Fit the screen, keeping the shape" },
      { value: "stretch", label: "Stretch to fill the screen" },
      { value: "own", label: "Keep its own size" },
    ],
    get: () => (sizeWord() === "center" || sizeWord() === "random" ? "own" : sizeWord()),
    set: (v) => write("settings", "size_mode", v === "own" ? "center" : v),
    path: "settings.size_mode",
  });
  const place = radioField({
    id: "settings-place", label: "Place of an item at its own size",
    options: [{ value: "center", label: "Centred" }, { value: "random", label: "At a random place" }],
    get: () => (sizeWord() === "random" ? "random" : "center"),
    set: (v) => write("settings", "size_mode", v),
    disabled: () => sizeWord() !== "center" && sizeWord() !== "random",
  });

  // At least one way to end the screen saver stays on: switching off the
  // last one leaves it on, as the settings dialog does.
  const exitNote = h("p", { class: "hint", role: "status" });
  const exits = EXITS.map((e) => checkField({
    id: `settings-${e.key}`, label: e.label,
    get: () => read("settings", e.key, true) !== false,
    set: (on) => {
      const others = EXITS.filter((x) => x.key !== e.key).some((x) => read("settings", x.key, true) !== false);
      if (!on && !others) {
        exitNote.textContent = "At least one way to end the screen saver stays on.";
        fields.refresh({ replaced: true });
        return;
      }
      exitNote.textContent = "";
      write("settings", e.key, on);
    },
    path: `settings.${e.key}`,
  }));

  const pages = PAGES.map((p) => checkField({ label: p.label, hint: p.hint, ...bound("settings", p.key, false) }));

  add(panel,
    h("h2", {}, "Settings"),
    h("p", { class: "panel-intro" }, "What the screen saver starts with. People can change these in its settings dialog."),
    h("section", { class: "group", "aria-labelledby": "set-items" }, h("h3", { id: "set-items" }, "Items"),
      fields.add(time), fields.add(order), fields.add(intro), fields.add(desktop)),
    h("section", { class: "group", "aria-labelledby": "set-size" }, h("h3", { id: "set-size" }, "Size and place"),
      fields.add(size), fields.add(place)),
    h("section", { class: "group", "aria-labelledby": "set-exit" }, h("h3", { id: "set-exit" }, "The screen saver ends on"),
      exits.map((f) => fields.add(f)), exitNote),
    h("section", { class: "group", "aria-labelledby": "set-pages" },
      h("h3", { id: "set-pages" }, "Pages to hide in its settings dialog"),
      pages.map((f) => fields.add(f))));
  return fields;
}
