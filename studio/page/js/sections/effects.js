// The transition effects: all 116 by family, each family with its own all
// and none, a filter by name, the whole list's all and none, and the speed.

import { add, announce, h } from "../dom.js";
import { FieldSet } from "../fields.js";
import { chosenEffects, effectsValue } from "../model.js";
import { edit, store } from "../store.js";
import { read, write } from "./bind.js";
import { range } from "./settings.js";

function families(catalogue) {
  const groups = new Map();
  for (const e of catalogue.effects) {
    if (!groups.has(e.family)) groups.set(e.family, []);
    groups.get(e.family).push(e);
  }
  return [...groups].map(([name, effects]) => ({ name, effects }));
}

export function effectsPanel(panel) {
  const catalogue = store.catalogue;
  const total = catalogue.effects.length;
  const fields = new FieldSet();
  const count = h("span", { class: "count", role: "status" });
  const problem = h("p", { class: "problem", hidden: true, role: "alert" });

  const setChosen = (change) => {
    const chosen = chosenEffects(store.manifest, total);
    change(chosen);
    edit((m) => { m.effects = effectsValue(chosen, total); }, { effects: true });
  };
  const all = h("button", { type: "button", class: "button small", id: "effects-all" }, "All");
  const none = h("button", { type: "button", class: "button small", id: "effects-none" }, "None");
  all.addEventListener("click", () => { setChosen((c) => catalogue.effects.forEach((e) => c.add(e.number))); announce("All effects chosen."); });
  none.addEventListener("click", () => { setChosen((c) => c.clear()); announce("No effects: items change without a transition."); });

  const filter = h("input", { type: "search", class: "input", id: "effect-filter", placeholder: "Find an effect", autocomplete: "off" });

  const speedRange = range("effect_speed", 1, 10);
  const speedInput = h("input", { type: "range", min: speedRange.min, max: speedRange.max, step: 1, id: "effect-speed",
    "aria-valuetext": "" });
  const speedValue = h("output", { for: "effect-speed" });
  speedInput.addEventListener("input", () => write("settings", "effect_speed", Number(speedInput.value)));
  const speedProblem = h("p", { class: "problem", hidden: true, role: "alert" });

  const groups = families(catalogue).map((family) => {
    const boxes = family.effects.map((e) => {
      const box = h("input", { type: "checkbox", value: e.number, "data-effect": e.number });
      box.addEventListener("change", () => setChosen((c) => (box.checked ? c.add(e.number) : c.delete(e.number))));
      const item = h("li", {}, h("label", {}, box, h("span", { class: "effect-number" }, e.number), h("span", {}, e.name)));
      return { box, item, effect: e };
    });
    const familyBox = h("input", { type: "checkbox", "aria-label": `Every ${family.name} effect` });
    familyBox.addEventListener("click", (ev) => ev.stopPropagation());
    familyBox.addEventListener("change", () => setChosen((c) => family.effects.forEach((e) => (familyBox.checked ? c.add(e.number) : c.delete(e.number)))));
    const countEl = h("span", { class: "family-count" });
    const details = h("details", { class: "family" },
      h("summary", {}, familyBox, h("span", { class: "family-name" }, family.name), countEl),
      h("div", { class: "family-body" }, h("ul", { class: "effect-list" }, boxes.map((b) => b.item))));
    return { family, boxes, familyBox, countEl, details };
  });

  const applyFilter = () => {
    const words = filter.value.trim().toLowerCase();
    for (const g of groups) {
      let shown = 0;
      for (const b of g.boxes) {
        const match = !words || b.effect.name.toLowerCase().includes(words) || String(b.effect.number) === words;
        b.item.hidden = !match;
        shown += match;
      }
      g.details.hidden = shown === 0;
      if (words) g.details.open = shown > 0;
    }
  };
  // A cleared field may say so by "change" or "search" alone.
  for (const type of ["input", "change", "search"]) filter.addEventListener(type, applyFilter);

  add(panel,
    h("h2", {}, "Effects"),
    h("p", { class: "panel-intro" }, "Each change of item uses one of the chosen effects, at random. With none, items change at once."),
    h("div", { class: "field" },
      h("label", { class: "label", for: "effect-speed" }, "Speed"),
      h("div", { class: "speed" }, h("span", { class: "muted" }, "Smooth"), speedInput, h("span", { class: "muted" }, "Fast"), speedValue),
      speedProblem),
    h("div", { class: "effects-summary" }, count, all, none),
    problem,
    h("div", { class: "field" }, h("label", { class: "visually-hidden", for: "effect-filter" }, "Find an effect"), filter),
    groups.map((g) => g.details));

  fields.refresh = (change = {}) => {
    const chosen = chosenEffects(store.manifest, total);
    count.textContent = `${chosen.size} of ${total} chosen`;
    for (const g of groups) {
      let on = 0;
      for (const b of g.boxes) {
        b.box.checked = chosen.has(b.effect.number);
        on += b.box.checked;
      }
      g.familyBox.checked = on === g.boxes.length;
      g.familyBox.indeterminate = on > 0 && on < g.boxes.length;
      g.countEl.textContent = `${on} of ${g.boxes.length}`;
    }
    const speed = read("settings", "effect_speed", 4);
    // Undo and redo move the slider even under the keyboard's focus.
    if (change.replaced || document.activeElement !== speedInput) speedInput.value = speed;
    speedValue.textContent = String(speed);
    speedInput.setAttribute("aria-valuetext", `${speed} of ${speedRange.max}`);
    const found = store.problems.filter((p) => p.path === "effects" || p.path.startsWith("effects["));
    problem.hidden = !found.length;
    problem.textContent = found.map((p) => p.message).join("\n");
    const speedFound = store.problems.filter((p) => p.path === "settings.effect_speed");
    speedProblem.hidden = !speedFound.length;
    speedProblem.textContent = speedFound.map((p) => p.message).join("\n");
  };
  return fields;
}
