// An ordered list of project files held in a manifest array ("music",
// "masks"): move up and down, remove, add one of the project's files or one
// from the computer.

import { announce, h, icon } from "../dom.js";
import { edit, store } from "../store.js";
import { pickAndUpload } from "../upload.js";

export function fileList({ key, noun, accepts, pickAccept, numbered = false, label }) {
  const list = h("ol", { class: "file-list", "aria-label": label });
  const choice = h("select", { "aria-label": `A ${noun} from the project folder` });
  const add = h("button", { type: "button", class: "button small" }, icon("add"), "Add");
  const upload = h("button", { type: "button", class: "button small" }, "From the computer…");
  const empty = h("p", { class: "hint" }, `No ${noun}s yet.`);
  const problem = h("p", { class: "problem", hidden: true, role: "alert" });
  const el = h("div", { class: "field" }, empty, list, h("div", { class: "add-row" }, choice, add, upload), problem);
  let shown = "";

  const entries = () => (Array.isArray(store.manifest[key]) ? store.manifest[key] : []);
  const change = (mutate) => edit((m) => {
    if (!Array.isArray(m[key])) m[key] = [];
    mutate(m[key]);
    if (!m[key].length) delete m[key];
  }, { [key]: true });

  add.addEventListener("click", () => {
    if (!choice.value) return;
    const name = choice.value;
    change((a) => a.push(name));
    announce(`${name} added.`);
  });
  upload.addEventListener("click", async () => {
    const names = await pickAndUpload(pickAccept, true);
    if (names.length) change((a) => a.push(...names));
  });

  function row(name, i, count, missing) {
    const up = h("button", { type: "button", class: "button small quiet icon-only", "aria-label": `Move ${name} up`, title: "Move up", disabled: i === 0 }, icon("up"));
    const down = h("button", { type: "button", class: "button small quiet icon-only", "aria-label": `Move ${name} down`, title: "Move down", disabled: i === count - 1 }, icon("down"));
    const remove = h("button", { type: "button", class: "button small quiet icon-only", "aria-label": `Remove ${name}`, title: "Remove" }, icon("remove"));
    up.addEventListener("click", () => { change((a) => a.splice(i - 1, 0, ...a.splice(i, 1))); focusLater(i - 1, "up"); });
    down.addEventListener("click", () => { change((a) => a.splice(i + 1, 0, ...a.splice(i, 1))); focusLater(i + 1, "down"); });
    remove.addEventListener("click", () => { change((a) => a.splice(i, 1)); announce(`${name} removed.`); });
    return h("li", { class: missing ? "missing" : "" },
      h("span", { class: "position" }, numbered ? `${i + 1}.` : ""),
      h("span", { class: "name", title: name }, typeof name === "string" ? name : JSON.stringify(name)),
      missing ? h("span", { class: "pill alert" }, "missing") : null, up, down, remove);
  }

  // Keeps the keyboard on the moved entry's button after the list is redrawn.
  let focusAfter = null;
  function focusLater(index, which) {
    focusAfter = { index, which };
  }

  return {
    el,
    refresh() {
      const files = (store.project && store.project.files) || [];
      const missing = new Set(files.filter((f) => f.missing).map((f) => f.name));
      const now = entries();
      const candidates = files.filter((f) => !f.missing && accepts(f) && !now.includes(f.name));
      const key2 = JSON.stringify([now, [...missing], candidates.map((f) => f.name)]);
      if (key2 !== shown) {
        shown = key2;
        list.replaceChildren(...now.map((name, i) => row(name, i, now.length, missing.has(name))));
        choice.replaceChildren(candidates.length
          ? h("option", { value: "" }, `Choose a ${noun} from the project…`)
          : h("option", { value: "" }, `No other ${noun} in the project folder`),
        ...candidates.map((f) => h("option", { value: f.name }, f.name)));
        if (focusAfter) {
          const li = list.children[focusAfter.index];
          const button = li && li.querySelector(`[title="Move ${focusAfter.which}"]`);
          (button && !button.disabled ? button : li && li.querySelector("button:not(:disabled)"))?.focus();
          focusAfter = null;
        }
      }
      add.disabled = !candidates.length;
      empty.hidden = now.length > 0;
      const found = store.problems.filter((p) => p.path === key || p.path.startsWith(`${key}[`));
      problem.hidden = !found.length;
      problem.textContent = found.map((p) => p.message).join("\n");
    },
  };
}
