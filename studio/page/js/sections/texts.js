// The screen saver's title, author and links. Addresses are checked by the
// server as pack checks them; the page only says what is expected.

import { add, h } from "../dom.js";
import { FieldSet, textField } from "../fields.js";
import { bound, write } from "./bind.js";

const LINKS = [
  { key: "website", label: "Website", hint: "The settings dialog's Website button opens it." },
  { key: "exit_link", label: "Address opened at the end", hint: "Opened when the screen saver ends." },
  { key: "banner_link", label: "Banner link", hint: "Opened by a click on the banner in the settings dialog." },
];

export function textsPanel(panel) {
  const fields = new FieldSet();
  const text = (key, def) => textField({
    ...def,
    ...bound(null, key, ""),
    set: (v) => write(null, key, v === "" ? undefined : v),
  });
  add(panel,
    h("h2", {}, "Title and links"),
    h("p", { class: "panel-intro" }, "Addresses start with http:// or https://."),
    h("section", { class: "group", "aria-label": "Title and author" },
      fields.add(text("title", { label: "Title", hint: "Names the screen saver and its file, and where Windows keeps its settings.", spellcheck: true })),
      fields.add(text("author", { label: "Author", hint: "Shown in the About window.", spellcheck: true }))),
    h("section", { class: "group", "aria-labelledby": "texts-links" }, h("h3", { id: "texts-links" }, "Links"),
      LINKS.map((l) => fields.add(text(l.key, { label: l.label, hint: l.hint, type: "url", placeholder: "https://", inputmode: "url" })))));
  return fields;
}
