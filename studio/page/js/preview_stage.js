// The stage: effects and the whole show played in the page, over the items.
// The frames come from the player's own engine on the server (see
// preview_stream.js); the show's music plays beside them in an <audio>
// element, in the player's order. One play at a time: a new one ends the
// last, and so does closing the stage (Escape).

import { ApiError, getJson, postJson } from "./api.js";
import { announce, h, icon } from "./dom.js";
import { itemFile, items } from "./model.js";
import { playOnCanvas } from "./preview_stream.js";
import { selected } from "./selection.js";
import { store } from "./store.js";

const CLIP = /\.(avi|mpe?g)$/i;

function clock(ms) {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

export function createStage() {
  const heading = h("h2", { id: "stage-heading", class: "stage-title" }, "Preview");
  const canvas = h("canvas", { id: "stage-canvas", class: "stage-canvas", role: "img", "aria-label": "The preview" });
  const clipNote = h("p", { class: "stage-clip", hidden: true, "aria-live": "polite" });
  const status = h("p", { class: "stage-status muted", role: "status" });
  const previous = h("button", { type: "button", class: "button", id: "stage-previous" }, icon("up"), h("span", {}, "Previous"));
  const pause = h("button", { type: "button", class: "button", id: "stage-pause", "aria-pressed": "false" }, "Pause");
  const next = h("button", { type: "button", class: "button", id: "stage-next" }, h("span", {}, "Next"), icon("down"));
  const again = h("button", { type: "button", class: "button", id: "stage-again" }, "Play again");
  const close = h("button", { type: "button", class: "button quiet", id: "stage-close", "aria-keyshortcuts": "Escape" },
    icon("close"), h("span", {}, "Close"));
  const audio = h("audio", { id: "stage-audio", controls: true, preload: "auto", "aria-label": "The show's music" });
  const audioNote = h("p", { class: "stage-audio-note muted", hidden: true });
  const showControls = h("div", { class: "stage-controls", role: "group", "aria-label": "The show" }, previous, pause, next);
  const effectControls = h("div", { class: "stage-controls" }, again);
  const element = h("section", { class: "stage", id: "stage", hidden: true, "aria-labelledby": "stage-heading", tabindex: "-1" },
    h("div", { class: "stage-bar" }, heading, close),
    h("div", { class: "stage-screen" }, canvas, clipNote),
    status, showControls, effectControls, audio, audioNote);

  let controller = null;
  let lastPlay = null;
  let returnFocus = null;
  let playlist = [];
  let track = 0;
  let loopMusic = false;

  function stopPlay() {
    if (controller) controller.abort();
    controller = null;
    audio.pause();
  }

  function open(title) {
    if (element.hidden) returnFocus = document.activeElement;
    element.hidden = false;
    heading.textContent = title;
    element.focus();
  }

  function closeStage() {
    stopPlay();
    postJson("/api/preview/show/control", { action: "stop" }).catch(() => {});
    element.hidden = true;
    clipNote.hidden = true;
    if (returnFocus && document.contains(returnFocus)) returnFocus.focus();
  }

  async function run(path, body, { onNews, onFrame } = {}) {
    stopPlay();
    controller = new AbortController();
    const mine = controller;
    delete canvas.dataset.frame;
    delete canvas.dataset.time;
    delete canvas.dataset.item;
    canvas.dataset.drawn = "0";
    element.dataset.state = "playing";
    try {
      await playOnCanvas(canvas, path, body, { onNews, onFrame, signal: mine.signal });
      if (controller === mine) element.dataset.state = "ended";
    } catch (error) {
      if (error.name === "AbortError") return;
      element.dataset.state = "error";
      status.textContent = error instanceof ApiError ? error.message : "The preview stopped.";
    }
  }

  function effectName(number) {
    const e = store.catalogue.effects.find((x) => x.number === number);
    return e ? `${number}. ${e.name}` : "no animation";
  }

  // Plays effect `effect` (a number, or "random" for the next pick from the
  // chosen ones) from the selected item to the next.
  async function playEffect(effect, size = { width: 960, height: 540 }) {
    const list = items(store.manifest);
    const index = selected().length ? selected()[0] : 0;
    if (list.length < 2) {
      open("Effect");
      status.textContent = "An effect plays between two items: add another.";
      return;
    }
    lastPlay = () => playEffect(effect, size);
    showControls.hidden = true;
    effectControls.hidden = false;
    audio.hidden = true;
    audioNote.hidden = true;
    clipNote.hidden = true;
    open("Effect");
    const to = (index + 1) % list.length;
    status.textContent = `From item ${index + 1} to item ${to + 1}…`;
    let announced = false;
    await run("/api/preview/effect", { manifest: store.manifest, index, effect, width: size.width, height: size.height }, {
      onFrame: (headers) => {
        if (announced || headers["x-effect"] === undefined) return;
        announced = true;
        const text = `Effect ${effectName(Number(headers["x-effect"]))}, from item ${index + 1} to item ${to + 1}`;
        heading.textContent = text;
        status.textContent = "";
        announce(text);
      },
    });
  }

  async function startMusic() {
    playlist = [];
    track = 0;
    audio.hidden = true;
    audioNote.hidden = true;
    try {
      const answer = await getJson("/api/preview/playlist");
      playlist = answer.tracks;
      loopMusic = answer.loop;
    } catch {
      return;
    }
    if (!playlist.length) return;
    audio.hidden = false;
    playTrack();
  }

  function playTrack() {
    if (track >= playlist.length) {
      if (!loopMusic) return;
      track = 0;
    }
    const t = playlist[track];
    if (!audio.canPlayType(t.type)) {
      audioNote.hidden = false;
      audioNote.textContent = `${t.name} cannot play in the browser; the screen saver plays it.`;
      track += 1;
      if (track < playlist.length) playTrack();
      return;
    }
    audioNote.hidden = true;
    audio.src = `/api/media?file=${encodeURIComponent(t.name)}`;
    audio.play().catch(() => { /* the page may not play before a click; the controls can */ });
  }
  audio.addEventListener("ended", () => { track += 1; playTrack(); });

  // The whole show from the selected item, on the real clock.
  async function playShow() {
    const list = items(store.manifest);
    if (!list.length) return;
    const index = selected().length ? selected()[0] : 0;
    lastPlay = playShow;
    showControls.hidden = false;
    effectControls.hidden = true;
    pause.textContent = "Pause";
    pause.setAttribute("aria-pressed", "false");
    open("The show");
    status.textContent = "Preparing the show…";
    startMusic();
    let itemShown = -1;
    let itemSince = 0;
    await run("/api/preview/show", { manifest: store.manifest, index, width: 960, height: 540 }, {
      onNews: (news) => {
        if (news.error) status.textContent = news.error;
        if (news.end) { status.textContent = "The show has stopped."; audio.pause(); }
      },
      onFrame: (headers) => {
        const item = Number(headers["x-item"]);
        const time = Number(headers["x-time"]);
        if (item !== itemShown) {
          itemShown = item;
          itemSince = time;
          status.textContent = `Item ${item + 1} of ${list.length}`;
        }
        const file = itemFile(list[item]) || "";
        clipNote.hidden = !CLIP.test(file);
        if (!clipNote.hidden) clipNote.textContent = `Clip ${file} · ${clock(time - itemSince)}`;
      },
    });
  }

  async function act(action) {
    try {
      const answer = await postJson("/api/preview/show/control", { action });
      const paused = !!answer.paused;
      pause.textContent = paused ? "Play" : "Pause";
      pause.setAttribute("aria-pressed", String(paused));
      if (paused) audio.pause(); else if (audio.src && playlist.length) audio.play().catch(() => {});
    } catch (error) {
      status.textContent = error.message;
    }
  }
  pause.addEventListener("click", () => act(pause.getAttribute("aria-pressed") === "true" ? "resume" : "pause"));
  next.addEventListener("click", () => act("next"));
  previous.addEventListener("click", () => act("previous"));
  again.addEventListener("click", () => lastPlay && lastPlay());
  close.addEventListener("click", closeStage);
  element.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      e.preventDefault();
      closeStage();
    }
  });

  return { element, playEffect, playShow, close: closeStage };
}
