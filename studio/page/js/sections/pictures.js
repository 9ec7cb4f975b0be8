// Pictures around the show: the preview in Windows' screen saver settings,
// the banner of its settings dialog, and the masks items can use.

import { add, h } from "../dom.js";
import { FieldSet, selectField } from "../fields.js";
import { pickAndUpload } from "../upload.js";
import { pictureChoices } from "./background.js";
import { bound, read, write } from "./bind.js";
import { fileList } from "./file_list.js";

const WINDOWS_BITMAP = /\.(bmp|dib)$/i;
const MASK = /\.(bmp|png|gif)$/i;
const MODERN = /\.(heic|heif|avif|webp)$/i;

function pictureField({ key, label, hint, accepts, pickAccept }) {
  const select = selectField({
    label, hint,
    options: () => [{ value: "", label: "None" },
      ...pictureChoices("picture", read(null, key, "")).filter((o) => accepts(o.value) || o.value === read(null, key, ""))],
    ...bound(null, key, ""),
    set: (v) => write(null, key, v === "" ? undefined : v),
  });
  const upload = h("button", { type: "button", class: "button small" }, "From the computer…");
  upload.addEventListener("click", async () => {
    const [name] = await pickAndUpload(pickAccept);
    if (name) write(null, key, name);
  });
  select.el.querySelector(".control").append(upload);
  return select;
}

export function picturesPanel(panel) {
  const fields = new FieldSet();
  const masks = fileList({
    key: "masks", noun: "mask", label: "Masks", numbered: true,
    accepts: (f) => MASK.test(f.name), pickAccept: ".bmp,.png,.gif",
  });
  add(panel,
    h("h2", {}, "Pictures"),
    h("p", { class: "panel-intro" }, "Pictures of the screen saver itself, and the masks that shape items."),
    h("section", { class: "group", "aria-label": "Preview and banner" },
      fields.add(pictureField({
        key: "preview", label: "Preview picture", hint: "Shown in Windows' screen saver settings. A Windows bitmap (.bmp).",
        accepts: (n) => WINDOWS_BITMAP.test(n), pickAccept: ".bmp,.dib",
      })),
      fields.add(pictureField({
        key: "banner", label: "Banner", hint: "The strip across the top of the settings dialog, 468 × 60 pixels.",
        accepts: (n) => !MODERN.test(n), pickAccept: "image/*",
      }))),
    h("section", { class: "group", "aria-labelledby": "pictures-masks" }, h("h3", { id: "pictures-masks" }, "Masks"),
      h("p", { class: "hint" }, "A mask gives an item its shape. Choose it for an item in the item's settings."),
      fields.add(masks)));
  return fields;
}
