// The project as the page holds it: the server's last answer and the
// manifest with the page's edits. Every edit is saved within a second
// (the server writes it atomically and keeps it in its undo history);
// undo, redo and the server's own actions go through here too, so views only
// listen and edit.

import { ApiError, getJson, postJson } from "./api.js";

const QUIET_MS = 350; // a pause in typing that saves
const LONGEST_MS = 800; // unsaved changes never wait longer than this

export const store = {
  catalogue: null,
  project: null, // the server's answer, less the manifest
  manifest: null, // the working copy, edits included
  revision: 0,
  canUndo: false,
  canRedo: false,
  problems: [],
  save: { state: "saved", message: "" }, // saved | pending | saving | failed
  saveCount: 0, // saves this page made
  ended: false,
};

const listeners = new Set();
let timer = 0;
let firstPending = 0;
let inFlight = null;
let dirty = false;

// fn(change) runs after every change; change.replaced is true when the
// manifest came from the server (open, undo, redo, another window), and
// views then refresh even the field being edited.
export function subscribe(fn) {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

function notify(change) {
  for (const fn of listeners) fn(change);
}

export function adopt(project) {
  const { manifest, ...rest } = project;
  store.project = rest;
  store.manifest = manifest;
  store.revision = project.revision;
  store.canUndo = !!project.can_undo;
  store.canRedo = !!project.can_redo;
  store.problems = project.problems || [];
  notify({ replaced: true });
}

// The catalogue and the project; the caller adopts the project once its
// views listen.
export async function load() {
  const [catalogue, project] = await Promise.all([getJson("/api/catalogue"), getJson("/api/project")]);
  store.catalogue = catalogue;
  store.manifest = project.manifest;
  store.project = project;
  return project;
}

// Applies mutate(manifest) and saves soon. `what` says what changed, for the
// views that follow only part of the manifest.
export function edit(mutate, what = {}) {
  if (store.ended) return;
  mutate(store.manifest);
  dirty = true;
  setSave("pending");
  notify({ replaced: false, ...what });
  schedule();
}

function schedule() {
  const now = Date.now();
  if (!firstPending) firstPending = now;
  clearTimeout(timer);
  const wait = Math.max(0, Math.min(QUIET_MS, firstPending + LONGEST_MS - now));
  timer = setTimeout(() => { save(); }, wait);
}

function setSave(state, message = "") {
  store.save = { state, message };
  notify({ save: true });
}

async function save() {
  clearTimeout(timer);
  if (inFlight) return inFlight;
  if (!dirty) return undefined;
  dirty = false;
  firstPending = 0;
  setSave("saving");
  const sent = JSON.parse(JSON.stringify(store.manifest));
  inFlight = postJson("/api/manifest", { manifest: sent, revision: store.revision })
    .then((answer) => {
      store.revision = answer.revision;
      store.canUndo = !!answer.can_undo;
      store.canRedo = !!answer.can_redo;
      store.problems = answer.problems || [];
      store.saveCount += 1;
      notify({ problems: true });
      setSave(dirty ? "pending" : "saved");
    })
    .catch((error) => saveFailed(error))
    .finally(() => {
      inFlight = null;
      if (dirty) schedule();
    });
  return inFlight;
}

function saveFailed(error) {
  if (error instanceof ApiError && error.status === 409 && error.body && error.body.manifest) {
    // Another window saved first: its project wins, as the server holds it.
    dirty = false;
    adopt(error.body);
    setSave("saved", "This project was changed in another window; the page now shows that version.");
    return;
  }
  dirty = true;
  setSave("failed", error.message);
  if (error instanceof ApiError && error.status === 0) return; // the end is shown elsewhere
  // The server refused the manifest: keep the edit and try again later.
}

// Saves now; resolves once the server holds every edit.
export async function flush() {
  while (dirty || inFlight) {
    if (inFlight) await inFlight;
    else await save();
    if (store.save.state === "failed") throw new ApiError(0, store.save.message, null);
  }
}

// A server action that changes the project (undo, sort, captions...): the
// page's edits are saved first, and the answer's project replaces the page's.
export async function command(path, body = {}) {
  await flush();
  const answer = await postJson(path, body);
  if (answer && answer.manifest) adopt(answer);
  return answer;
}

export async function refreshFiles() {
  const project = await getJson("/api/project");
  store.project = { ...store.project, files: project.files };
  if (!dirty && !inFlight && project.revision === store.revision) store.problems = project.problems || [];
  notify({ files: true, problems: true });
}

// Another window (or the server's own work) changed the project: the page
// takes it up unless its own edits are on their way, whose answer then
// brings the newest revision anyway.
let following = null;
export async function followRevision(revision) {
  if (store.ended || following || dirty || inFlight || revision === store.revision) return;
  following = getJson("/api/project");
  try {
    const project = await following;
    // Revisions only grow: an answer overtaken by an undo or redo is older.
    if (!dirty && !inFlight && project.revision > store.revision) adopt(project);
  } catch {
    // The end of the studio is shown by the event stream.
  } finally {
    following = null;
  }
}

// The server's word on writing the manifest: a sentence while it cannot,
// null once it can again.
export function setSaveError(error) {
  if (!store.project) return;
  store.project.save_error = error;
  notify({});
}

export function setEnded() {
  store.ended = true;
  clearTimeout(timer);
  notify({ ended: true });
}

// Problems whose path starts with `prefix` ("settings.seconds", "items[3]").
export function problemsAt(prefix) {
  return store.problems.filter((p) => p.path === prefix || p.path.startsWith(`${prefix}.`) || p.path.startsWith(`${prefix}[`));
}
