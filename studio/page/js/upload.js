// New media from the desktop: dropped onto the items or chosen with the file
// dialog, sent to the server one at a time (it streams them into the
// project folder under unique names) and added to the show as they arrive.

import { showActivity, clearActivity } from "./activity.js";
import { ApiError, postFile } from "./api.js";
import { announce, byId } from "./dom.js";
import { formatBytes, plural } from "./model.js";
import { setSelection } from "./selection.js";
import { edit, refreshFiles, store } from "./store.js";

const TRACK = /\.(wav|mid|midi|rmi|mp3|wma|aif|aiff|aifc|au|snd)$/i;

let queue = Promise.resolve();

// The server refuses a file over its limit; the browser may only see the
// connection cut, so the page says it before sending.
function largeMessage(file) {
  const limit = store.catalogue && store.catalogue.limits && store.catalogue.limits.upload_bytes;
  return limit && file.size > limit ? `${file.name}: larger than ${formatBytes(limit)}, the most one file may be.` : "";
}

// Uploads `files` and puts pictures and clips into the show before the item
// at insertAt (the end when undefined), tracks at the end of the music.
export function addFiles(files, insertAt) {
  const list = [...files];
  if (!list.length || store.ended) return queue;
  queue = queue.then(() => upload(list, insertAt));
  return queue;
}

async function upload(list, insertAt) {
  let at = insertAt ?? (store.manifest.items || []).length;
  const added = [];
  const failed = [];
  for (const [n, file] of list.entries()) {
    const tooLarge = largeMessage(file);
    if (tooLarge) {
      failed.push(tooLarge);
      continue;
    }
    const label = `Adding ${n + 1} of ${list.length}: ${file.name}`;
    showActivity("upload", { text: label, progress: 0 });
    try {
      const answer = await postFile(`/api/upload?${new URLSearchParams({ name: file.name })}`, file,
        (sent, total) => showActivity("upload", { text: label, progress: total ? sent / total : 0 }));
      const name = answer.name;
      const kind = answer.kind || (TRACK.test(name) ? "track" : "item");
      if (kind === "track") {
        edit((m) => { (m.music = Array.isArray(m.music) ? m.music : []).push(name); }, { music: true });
      } else {
        const index = at;
        edit((m) => {
          if (!Array.isArray(m.items)) m.items = [];
          m.items.splice(index, 0, name);
        }, { items: true });
        added.push(index);
        at += 1;
      }
    } catch (error) {
      failed.push(`${file.name}: ${error.message}`);
      if (error instanceof ApiError && error.status === 0) break;
    }
  }
  clearActivity("upload");
  if (added.length) setSelection(added);
  const done = list.length - failed.length;
  if (done) {
    showActivity("upload-done", { text: `Added ${plural(done, "file", "files")} to the project.`, kind: "ok" });
    announce(`Added ${plural(done, "file", "files")}.`);
  }
  if (failed.length) {
    showActivity("upload-failed", {
      text: `${plural(failed.length, "file was", "files were")} not added. ${failed.join(" ")}`, kind: "error",
    });
  }
  try {
    await refreshFiles();
  } catch {
    // The end of the studio is shown by the event stream.
  }
}

// The file dialog and the drop zone over the items.
export function setUpUploads(insertionAt) {
  const picker = byId("file-picker");
  picker.accept = "image/*,video/*,audio/*,.heic,.heif,.avif,.webp,.avi,.mpg,.mpeg,.mid,.midi,.rmi,.wma,.aif,.aiff,.au,.snd";
  const choose = () => picker.click();
  byId("add-files").addEventListener("click", choose);
  byId("empty-add").addEventListener("click", choose);
  picker.addEventListener("change", () => {
    addFiles(picker.files);
    picker.value = "";
  });

  const zone = byId("items");
  const overlay = byId("drop-overlay");
  let depth = 0;
  const carriesFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes("Files");
  zone.addEventListener("dragenter", (e) => {
    if (!carriesFiles(e)) return;
    depth += 1;
    overlay.hidden = false;
    e.preventDefault();
  });
  zone.addEventListener("dragover", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
  });
  zone.addEventListener("dragleave", (e) => {
    if (!carriesFiles(e)) return;
    depth = Math.max(0, depth - 1);
    if (!depth) overlay.hidden = true;
  });
  zone.addEventListener("drop", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    depth = 0;
    overlay.hidden = true;
    addFiles(e.dataTransfer.files, insertionAt(e.clientX, e.clientY));
  });
  // A file dropped beside the drop zone would make the browser leave the page.
  window.addEventListener("dragover", (e) => { if (carriesFiles(e)) e.preventDefault(); });
  window.addEventListener("drop", (e) => { if (carriesFiles(e)) e.preventDefault(); });
}

// Lets the user choose files with the browser's dialog and uploads them;
// resolves to the names they got in the project folder.
export function pickAndUpload(accept, multiple = false) {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.multiple = multiple;
    input.addEventListener("change", async () => {
      const names = [];
      for (const file of input.files) {
        const tooLarge = largeMessage(file);
        if (tooLarge) {
          showActivity("upload-failed", { text: `Not added: ${tooLarge}`, kind: "error" });
          continue;
        }
        showActivity("upload", { text: `Adding ${file.name}`, progress: 0 });
        try {
          const answer = await postFile(`/api/upload?${new URLSearchParams({ name: file.name })}`, file,
            (sent, total) => showActivity("upload", { text: `Adding ${file.name}`, progress: total ? sent / total : 0 }));
          names.push(answer.name);
        } catch (error) {
          showActivity("upload-failed", { text: `${file.name} was not added: ${error.message}`, kind: "error" });
        }
      }
      clearActivity("upload");
      try {
        await refreshFiles();
      } catch {
        // shown by the event stream
      }
      resolve(names);
    });
    input.click();
  });
}
