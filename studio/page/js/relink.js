// "Find in folder…": the missing files are looked for by name in one folder
// of the project, and every one found there is relinked at once.

import { showActivity } from "./activity.js";
import { h } from "./dom.js";
import { plural } from "./model.js";
import { command, store } from "./store.js";

function folders() {
  const names = new Set([""]);
  for (const f of (store.project && store.project.files) || []) {
    if (f.missing) continue;
    const parts = f.name.split("/");
    for (let i = 1; i < parts.length; i += 1) names.add(parts.slice(0, i).join("/"));
  }
  return [...names].sort((a, b) => a.localeCompare(b, undefined, { numeric: true }));
}

export function showRelink() {
  const missing = ((store.project && store.project.files) || []).filter((f) => f.missing);
  const list = folders();
  const folder = h("input", { type: "text", class: "input", id: "relink-folder", list: "relink-folders",
    value: list.find((f) => f !== "") || "", autocomplete: "off", spellcheck: "false", "aria-describedby": "relink-hint" });
  const dialog = h("dialog", { "aria-labelledby": "relink-title" },
    h("form", { method: "dialog" },
      h("h2", { id: "relink-title" }, "Find the missing files"),
      h("p", {}, `${plural(missing.length, "file is", "files are")} missing: `,
        missing.slice(0, 5).map((f) => f.name).join(", "), missing.length > 5 ? "…" : ""),
      h("div", { class: "field" }, h("label", { class: "label", for: "relink-folder" }, "Look in this folder of the project"),
        folder, h("datalist", { id: "relink-folders" }, list.map((f) => h("option", { value: f || "." }))),
        h("p", { class: "hint", id: "relink-hint" },
          "Move or copy the files into the project folder first; every missing file found there by its name is relinked.")),
      h("div", { class: "actions" },
        h("button", { type: "submit", value: "cancel", class: "button" }, "Cancel"),
        h("button", { type: "submit", value: "ok", class: "button primary" }, "Find and relink"))));
  dialog.addEventListener("close", async () => {
    dialog.remove();
    if (dialog.returnValue !== "ok") return;
    const where = folder.value.trim() === "." ? "" : folder.value.trim();
    try {
      const answer = await command("/api/relink", { folder: where });
      const found = (answer.relinked || []).length;
      const still = (answer.still_missing || []).length;
      showActivity("relink", {
        text: `${plural(found, "file", "files")} found in ${where || "the project folder"}.`
          + (still ? ` Still missing: ${answer.still_missing.join(", ")}.` : ""),
        kind: still && !found ? "error" : "ok",
      });
    } catch (error) {
      showActivity("relink", { text: `Nothing relinked: ${error.message}`, kind: "error" });
    }
  });
  document.body.append(dialog);
  dialog.showModal();
}
