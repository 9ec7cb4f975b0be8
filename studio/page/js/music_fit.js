// The show's length against the music's, and "Fit to the music": sets the
// chosen items' times (evenly, or keeping their proportions) so that the
// show, transitions included, lasts as long as the playlist. The server
// counts both as the player does.

import { showActivity } from "./activity.js";
import { getJson } from "./api.js";
import { announce, h } from "./dom.js";
import { onSelection, selected } from "./selection.js";
import { command, store } from "./store.js";

// "3:42", or "1:02:05" past an hour.
export function clock(ms) {
  const s = Math.round(ms / 1000);
  const two = (n) => String(n).padStart(2, "0");
  const hours = Math.floor(s / 3600);
  return hours ? `${hours}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}` : `${Math.floor(s / 60)}:${two(s % 60)}`;
}

// The size the player will have: this screen's, in device pixels.
export function screenSize() {
  const scale = window.devicePixelRatio || 1;
  return { screen_width: Math.max(1, Math.round((window.screen.width || 1920) * scale)),
    screen_height: Math.max(1, Math.round((window.screen.height || 1080) * scale)) };
}

function lengthText(m) {
  if (!m) return "";
  const show = `show ${clock(m.show_ms)}`;
  if (!m.tracks.length) return `${show}, no music`;
  if (m.music_ms === null) {
    const unknown = m.tracks.filter((t) => t.duration_ms === null).map((t) => t.name);
    return `${show}, music: the length of ${unknown.join(", ")} is not known`;
  }
  return `${show}, music ${clock(m.music_ms)}`;
}

export function musicFit() {
  let mode = "even";
  let which = "all";
  let asked = 0;
  const line = h("p", { class: "fit-line", id: "fit-line", role: "status", "aria-live": "polite" });
  const detail = h("p", { class: "hint", id: "fit-detail" });
  const radio = (name, value, label, checked, set) => {
    const input = h("input", { type: "radio", name, value, checked, id: `fit-${name}-${value}` });
    input.addEventListener("change", () => { if (input.checked) set(value); });
    return h("label", { class: "radio" }, input, h("span", {}, label));
  };
  const selectedRadio = radio("which", "selected", "The selected items", false, (v) => { which = v; });
  const button = h("button", { type: "button", class: "button", id: "fit-music", "aria-describedby": "fit-line fit-detail" },
    "Fit to the music");
  const el = h("section", { class: "group", "aria-labelledby": "music-fit" },
    h("h3", { id: "music-fit" }, "Length"),
    line, detail,
    h("fieldset", { class: "field radios" }, h("legend", {}, "Share the music's length"),
      radio("mode", "even", "Evenly: every item the same time", true, (v) => { mode = v; }),
      radio("mode", "weighted", "Weighted: keep the items' times in proportion", false, (v) => { mode = v; })),
    h("fieldset", { class: "field radios" }, h("legend", {}, "Among"),
      radio("which", "all", "All items", true, (v) => { which = v; }),
      selectedRadio),
    h("div", { class: "actions" }, button));

  onSelection(() => { selectedRadio.querySelector("input").disabled = !selected().length; });

  async function measure() {
    const ask = ++asked;
    try {
      const m = await getJson(`/api/music?${new URLSearchParams(screenSize())}`);
      if (ask !== asked) return;
      if (m.counting) {
        // The effects' frames for this screen are being counted; asked again shortly.
        line.textContent = "Counting the transitions' frames for this screen…";
        detail.textContent = "";
        button.disabled = true;
        setTimeout(() => { if (ask === asked) measure(); }, 500);
        return;
      }
      line.textContent = lengthText(m);
      detail.textContent = m.transitions
        ? `Transitions included: ${m.transitions} of ${(m.transition_ms / 1000).toFixed(1)} s each on this screen.`
        : "";
      button.disabled = m.music_ms === null || !m.tracks.length;
    } catch (error) {
      if (ask === asked) line.textContent = `The lengths are not known: ${error.message}`;
    }
  }

  button.addEventListener("click", async () => {
    const items = which === "selected" ? selected() : null;
    if (items && !items.length) {
      showActivity("fit", { text: "Select the items to fit first, or choose all items.", kind: "error" });
      return;
    }
    button.disabled = true;
    try {
      const answer = await command("/api/fit_music", { mode, items, ...screenSize() });
      const fit = answer.fit;
      const text = `Fitted: ${lengthText(fit.after)}.` +
        (fit.clamped ? " Item times stay between 1 and 60 seconds, so the lengths differ." : "");
      showActivity("fit", { text, kind: fit.clamped ? "info" : "ok",
        actions: [{ label: "Undo", run: () => command("/api/undo") }] });
      announce(text);
    } catch (error) {
      showActivity("fit", { text: `Not fitted: ${error.message}`, kind: "error" });
    } finally {
      button.disabled = false;
      measure();
    }
  });

  return {
    el,
    refresh() {
      selectedRadio.querySelector("input").disabled = !selected().length;
      if (store.manifest) measure();
    },
  };
}
