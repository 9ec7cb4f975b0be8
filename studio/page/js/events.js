// The page's line to the server: the event stream (build progress and
// results, the server's end) stays open, which also tells the server a page
// is there; a heartbeat backs it up. When the server goes, the page says
// so and stops editing.

import { postJson } from "./api.js";
import { byId, fill, h } from "./dom.js";
import { setEnded, store } from "./store.js";

const HEARTBEAT_MS = 30000;
const handlers = new Map();

export function onServerEvent(name, fn) {
  if (!handlers.has(name)) handlers.set(name, []);
  handlers.get(name).push(fn);
}

function dispatch(name, data) {
  for (const fn of handlers.get(name) || []) fn(data);
}

export function connect(names) {
  const source = new EventSource("/api/events");
  for (const name of names) {
    source.addEventListener(name, (e) => {
      let data = {};
      try {
        data = e.data ? JSON.parse(e.data) : {};
      } catch {
        data = {};
      }
      dispatch(name, data);
    });
  }
  let failures = 0;
  source.addEventListener("open", () => { failures = 0; });
  source.addEventListener("error", async () => {
    if (store.ended) {
      source.close();
      return;
    }
    // The browser tries again by itself; a server that does not answer a
    // heartbeat either has gone.
    failures += 1;
    if (failures >= 2 && !(await alive())) {
      source.close();
      showEnded("gone");
    }
  });
  onServerEvent("end", (data) => {
    source.close();
    showEnded(data.reason || "ended");
  });
  const beat = setInterval(async () => {
    if (store.ended) {
      clearInterval(beat);
      return;
    }
    if (!(await alive())) {
      source.close();
      showEnded("gone");
    }
  }, HEARTBEAT_MS);
}

async function alive() {
  try {
    await postJson("/api/heartbeat", {});
    return true;
  } catch (error) {
    return error.status !== 0; // any answer at all means it is there
  }
}

export function showEnded(reason) {
  if (store.ended) return;
  setEnded();
  const where = store.project ? `${store.project.folder}` : "";
  const manifest = store.project ? store.project.manifest_name : "lumaframer.json";
  const text = byId("ended-text");
  const again = h("code", {}, `lumaframer studio "${where}"`);
  // The server's reasons: "the page's Quit", "Ctrl+C", no page for two minutes.
  const why = reason === "quit" || /quit/i.test(reason) ? "You quit the studio."
    : reason === "gone" ? "The studio stopped answering."
      : /ctrl\+c/i.test(reason) ? "The studio was stopped with Ctrl+C in its window."
        : /two minutes/.test(reason) ? "The studio ended after two minutes without an open page."
          : "The studio was closed.";
  // With nothing changed in this run, a new project may have no manifest to speak of.
  const kept = store.canUndo || store.saveCount ? ` Your work is saved in ${manifest}${where ? ` in ${where}` : ""}.` : "";
  fill(text, `${why}${kept} To go on, run `, again,
    ". You can close this tab.");
  byId("ended").hidden = false;
  document.querySelector(".workspace").inert = true;
  document.querySelector(".topbar").inert = true;
  byId("strip").inert = true;
  document.title = "Lumaframer studio (ended)";
}
