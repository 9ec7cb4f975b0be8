// Getters and setters for a member of the manifest or one of its objects
// ("settings", "background"), with pack's default for a member that is
// not there. A setter writes the member, and drops an object left empty.

import { child, pruneChild, setMember } from "../model.js";
import { edit, store } from "../store.js";

export function read(object, key, fallback) {
  const holder = object ? store.manifest[object] : store.manifest;
  const value = holder && typeof holder === "object" ? holder[key] : undefined;
  return value === undefined ? fallback : value;
}

export function write(object, key, value, what = {}) {
  edit((m) => {
    if (!object) {
      setMember(m, key, value);
      return;
    }
    setMember(child(m, object), key, value);
    pruneChild(m, object);
  }, what);
}

// The parts of a field bound to object.key.
export function bound(object, key, fallback, convert = (v) => v) {
  return {
    id: `${object || "field"}-${key}`,
    get: () => convert(read(object, key, fallback)),
    set: (v) => write(object, key, v),
    path: object ? `${object}.${key}` : key,
  };
}

// A catalogue entry for a manifest key, when the server gave one.
export function catalogueSetting(key) {
  const list = (store.catalogue && store.catalogue.settings) || [];
  return list.find((s) => s.key === key || s.manifest === key) || null;
}
