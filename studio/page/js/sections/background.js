// The background behind every item: a gradient of two colours in one of
// nine styles (each drawn as the player draws it), the random choices, and
// a picture over it in its mode.

import { add, h } from "../dom.js";
import { FieldSet, checkField, colourField, radioField, selectField } from "../fields.js";
import { drawGradient, GRADIENT_NAMES } from "../gradient.js";
import { colourHex } from "../model.js";
import { store } from "../store.js";
import { bound, read, write } from "./bind.js";

const PICTURE_MODES = [
  { value: "fit", label: "Fit the screen" },
  { value: "tile", label: "Tiled" },
  { value: "center", label: "Centred at its own size" },
];
const PICTURE_MODE_NUMBERS = ["tile", "fit", "center"];

function styleNames() {
  const given = store.catalogue && store.catalogue.gradient_styles;
  return GRADIENT_NAMES.map((name, i) => (Array.isArray(given) && given[i] && given[i].name) || name);
}

export function pictureChoices(kind, current) {
  const files = ((store.project && store.project.files) || []).filter((f) => f.kind === kind || f.name === current);
  return files.map((f) => ({ value: f.name, label: f.missing ? `${f.name} (missing)` : f.name }));
}

export function backgroundPanel(panel) {
  const fields = new FieldSet();
  const colour1 = () => colourHex(read("background", "color1", 0), "#000000");
  const colour2 = () => colourHex(read("background", "color2", 0), "#000000");
  const style = () => {
    const v = read("background", "gradient", 0);
    return Number.isInteger(v) && v >= 0 && v <= 8 ? v : 0;
  };

  const preview = h("canvas", { class: "background-preview", width: 320, height: 180, role: "img" });
  const name = "gradient-style";
  const swatches = styleNames().map((label, i) => {
    const input = h("input", { type: "radio", name, value: i, id: `background-gradient-${i}` });
    input.addEventListener("change", () => { if (input.checked) write("background", "gradient", i); });
    const canvas = h("canvas", { width: 64, height: 48, "aria-hidden": "true" });
    return { input, canvas, el: h("label", { class: "style-choice" }, input, canvas, h("span", {}, label)) };
  });
  const styleProblem = h("p", { class: "problem", hidden: true, role: "alert" });

  const first = colourField({ id: "background-color1", label: "Colour 1", get: colour1, ...setOnly("color1") });
  const second = colourField({ id: "background-color2", label: "Colour 2", get: colour2, ...setOnly("color2") });
  const randomColours = checkField({ label: "Random colours", hint: "Two new colours each run.", ...bound("background", "random_colors", false) });
  const randomStyle = checkField({ label: "Random style", hint: "A new style each run.", ...bound("background", "random_gradient", false) });
  const perItem = checkField({
    label: "New random choices for every item", ...bound("background", "per_item", false),
    disabled: () => !read("background", "random_colors", false) && !read("background", "random_gradient", false),
  });
  const picture = selectField({
    id: "background-picture", label: "Picture over the gradient",
    options: () => [{ value: "", label: "No picture" }, ...pictureChoices("picture", read("background", "picture", ""))],
    get: () => read("background", "picture", ""),
    set: (v) => write("background", "picture", v === "" ? undefined : v),
    path: "background.picture",
  });
  const mode = radioField({
    id: "background-picture_mode", label: "Picture", options: PICTURE_MODES,
    get: () => {
      const v = read("background", "picture_mode", "fit");
      return typeof v === "number" ? PICTURE_MODE_NUMBERS[v] ?? "fit" : v;
    },
    set: (v) => write("background", "picture_mode", v),
    disabled: () => !read("background", "picture", ""),
    path: "background.picture_mode",
  });

  add(panel,
    h("h2", {}, "Background"),
    h("p", { class: "panel-intro" }, "Shown around items that do not fill the screen."),
    preview,
    h("section", { class: "group", "aria-labelledby": "bg-colours" }, h("h3", { id: "bg-colours" }, "Gradient"),
      h("div", { class: "row" }, fields.add(first), fields.add(second)),
      h("fieldset", { class: "field" }, h("legend", {}, "Style"), h("div", { class: "styles" }, swatches.map((s) => s.el)), styleProblem),
      fields.add(randomColours), fields.add(randomStyle), fields.add(perItem)),
    h("section", { class: "group", "aria-labelledby": "bg-picture" }, h("h3", { id: "bg-picture" }, "Picture"),
      fields.add(picture), fields.add(mode)));

  let drawn = "";
  const baseRefresh = fields.refresh.bind(fields);
  fields.refresh = (change) => {
    baseRefresh(change);
    const key = `${colour1()}|${colour2()}|${style()}`;
    swatches.forEach((s, i) => { s.input.checked = i === style(); });
    if (key !== drawn) {
      drawn = key;
      drawGradient(preview, style(), colour1(), colour2());
      preview.setAttribute("aria-label", `The gradient: ${styleNames()[style()]}, from ${colour1()} to ${colour2()}`);
      // Two equal colours would draw every style alike: the choices then
      // show their shapes in two tones of their own.
      const [a, b] = colour1() === colour2() ? ["#24406F", "#A9C8F2"] : [colour1(), colour2()];
      swatches.forEach((s, i) => drawGradient(s.canvas, i, a, b));
    }
    const found = store.problems.filter((p) => p.path === "background.gradient");
    styleProblem.hidden = !found.length;
    styleProblem.textContent = found.map((p) => p.message).join("\n");
  };
  return fields;
}

function setOnly(key) {
  return { set: (v) => write("background", key, v), path: `background.${key}` };
}
