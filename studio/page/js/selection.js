// Which items are selected, shared by the grid and the inspector. Indices
// are positions in the manifest's item list.

const listeners = new Set();

export const selection = {
  indices: new Set(),
  anchor: -1, // where a Shift range starts
  active: -1, // the item the keyboard is on
};

export function onSelection(fn) {
  listeners.add(fn);
}

function changed() {
  for (const fn of listeners) fn();
}

export function selected() {
  return [...selection.indices].sort((a, b) => a - b);
}

export function selectOnly(index) {
  selection.indices = new Set(index >= 0 ? [index] : []);
  selection.anchor = index;
  selection.active = index;
  changed();
}

export function setSelection(indices, active = indices[indices.length - 1] ?? -1, anchor = indices[0] ?? -1) {
  selection.indices = new Set(indices);
  selection.active = active;
  selection.anchor = anchor;
  changed();
}

export function toggle(index) {
  if (selection.indices.has(index)) selection.indices.delete(index);
  else selection.indices.add(index);
  selection.anchor = index;
  selection.active = index;
  changed();
}

export function extendTo(index) {
  const from = selection.anchor >= 0 ? selection.anchor : index;
  const [lo, hi] = from <= index ? [from, index] : [index, from];
  const indices = [];
  for (let i = lo; i <= hi; i += 1) indices.push(i);
  selection.indices = new Set(indices);
  selection.active = index;
  changed();
}

export function setActive(index) {
  selection.active = index;
  changed();
}

// Keeps the selection inside a list of `count` items.
export function clampSelection(count) {
  const kept = [...selection.indices].filter((i) => i < count);
  const moved = kept.length !== selection.indices.size || selection.active >= count;
  if (!moved) return;
  selection.indices = new Set(kept);
  selection.active = Math.min(selection.active, count - 1);
  selection.anchor = Math.min(selection.anchor, count - 1);
  changed();
}
