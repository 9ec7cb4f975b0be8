// Where the previews meet the rest of the page: the stage over the items,
// "Play" in the top bar, a play button beside every effect and one for the
// next random pick of the chosen ones.

import { byId, h, icon } from "./dom.js";
import { createStage } from "./preview_stage.js";

let stage = null;

export function previewStage() {
  return stage;
}

export function setUpPreviews(effectsPanel) {
  stage = createStage();
  byId("items").append(stage.element);

  const play = h("button", { type: "button", class: "button", id: "play-show", "aria-keyshortcuts": "Control+Shift+P",
    title: "Play the show from the selected item (Ctrl+Shift+P)" },
  icon("film"), h("span", { class: "label" }, "Play"));
  play.addEventListener("click", () => stage.playShow());
  byId("build").before(play);
  document.addEventListener("keydown", (e) => {
    if (e.ctrlKey && e.shiftKey && (e.key === "P" || e.key === "p")) {
      e.preventDefault();
      stage.playShow();
    }
  });

  // Every effect gets its play button; its label keeps choosing it.
  for (const box of effectsPanel.querySelectorAll("input[data-effect]")) {
    const number = Number(box.dataset.effect);
    const name = box.closest("label")?.textContent.replace(/^\d+/, "").trim() || `effect ${number}`;
    const button = h("button", { type: "button", class: "button small effect-play", "data-play-effect": number,
      "aria-label": `Play ${name} from the selected item to the next`, title: "Play it" }, "▶");
    button.addEventListener("click", () => stage.playEffect(number));
    box.closest("li").append(button);
  }
  const random = h("button", { type: "button", class: "button small", id: "effects-play-random" },
    "▶ Play a random one of the chosen");
  random.addEventListener("click", () => stage.playEffect("random"));
  const summary = effectsPanel.querySelector(".effects-summary");
  if (summary) summary.after(h("div", { class: "actions" }, random));
}
