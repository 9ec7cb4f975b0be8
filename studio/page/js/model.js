// Reading and changing the manifest as pack reads it. The page edits the
// manifest's JSON in place, so members keep their order and fields the page
// does not show survive untouched.

export const CAPTION_DEFAULTS = {
  text: "", font: "", size: 24, style: [], color: "#FFFFFF", back_color: "#000000",
  position: "bottom-center", margin: 10, transparent: false, multi_line: false, shadow: false,
};

export function items(manifest) {
  return Array.isArray(manifest.items) ? manifest.items : [];
}

export function itemFile(item) {
  if (typeof item === "string") return item;
  return item && typeof item.file === "string" ? item.file : "";
}

// The item as an object, written back into the list when it was a bare name.
export function itemObject(manifest, index) {
  const list = manifest.items;
  if (typeof list[index] !== "object" || list[index] === null) list[index] = { file: itemFile(list[index]) };
  return list[index];
}

// An item that is only its file goes back to the bare name it may have been.
export function tidyItem(manifest, index) {
  const item = manifest.items[index];
  if (item && typeof item === "object" && Object.keys(item).length === 1 && "file" in item) {
    manifest.items[index] = item.file;
  }
}

export function field(item, key) {
  return typeof item === "object" && item !== null ? item[key] : undefined;
}

export function captionField(item, key) {
  const caption = field(item, "caption");
  return caption && typeof caption === "object" ? caption[key] : undefined;
}

export function hasCaption(item) {
  const text = captionField(item, "text");
  return typeof text === "string" && text.trim() !== "";
}

// Sets (or with undefined removes) a member of an object, keeping the
// members' order when it exists already.
export function setMember(object, key, value) {
  if (value === undefined) delete object[key];
  else object[key] = value;
}

// A child object of the manifest, made when missing; removed again by
// pruneChild when it ends up empty.
export function child(object, key) {
  if (typeof object[key] !== "object" || object[key] === null || Array.isArray(object[key])) object[key] = {};
  return object[key];
}

export function pruneChild(object, key) {
  const value = object[key];
  if (value && typeof value === "object" && !Array.isArray(value) && Object.keys(value).length === 0) {
    delete object[key];
  }
}

// Moves the items at `indices` (ascending) so that they stand before the item
// now at `insertAt` (items.length: at the end); returns their new indices.
export function moveItems(list, indices, insertAt) {
  const chosen = new Set(indices);
  const moving = indices.map((i) => list[i]);
  const rest = list.filter((_, i) => !chosen.has(i));
  const at = insertAt - indices.filter((i) => i < insertAt).length;
  rest.splice(at, 0, ...moving);
  list.splice(0, list.length, ...rest);
  return moving.map((_, k) => at + k);
}

// Colours are "#RRGGBB" or a Windows colour number (red in the low byte).
export function colourHex(value, fallback) {
  if (typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value)) return value.toUpperCase();
  if (typeof value === "number" && Number.isFinite(value)) {
    const n = value >>> 0;
    const hex = (v) => (v & 255).toString(16).padStart(2, "0");
    return `#${hex(n)}${hex(n >> 8)}${hex(n >> 16)}`.toUpperCase();
  }
  return fallback;
}

// The chosen effect numbers: "all" (or no field) chooses every one.
export function chosenEffects(manifest, count) {
  const value = manifest.effects;
  if (value === undefined || value === "all") return new Set(range(1, count));
  if (value === "none" || !Array.isArray(value)) return new Set();
  return new Set(value.filter((n) => Number.isInteger(n) && n >= 1 && n <= count));
}

export function effectsValue(chosen, count) {
  if (chosen.size === count) return "all";
  if (chosen.size === 0) return "none";
  return [...chosen].sort((a, b) => a - b);
}

export function range(from, to) {
  const out = [];
  for (let n = from; n <= to; n += 1) out.push(n);
  return out;
}

// In units of 1024, named as Windows names them.
export function formatBytes(bytes) {
  if (!Number.isFinite(bytes)) return "";
  const units = ["bytes", "KB", "MB", "GB"];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return unit === 0 ? `${value} bytes` : `${value.toFixed(value < 10 ? 1 : 0)} ${units[unit]}`;
}

export function plural(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}
