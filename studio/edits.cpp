/*
 * Edits a manifest document in place: relinking files that are not found, reordering the items and
 * writing caption texts. Items and ItemName pick out the item list and an item's file name,
 * whether the item is a plain string or an object with "file", and FileOf resolves names against
 * the project's folder. Relink learns which names to check from FileRefs and writes new names back
 * through ValueAt's member paths, while SortItems and SetCaptions read each photograph's facts for
 * its date and caption.
 */
#include "studio/edits.h"

#include <algorithm>
#include <map>

#include "payload/path_text.h"
#include "studio/natural_order.h"
#include "studio/photo_facts.h"
#include "studio/project.h"
#include "studio/project_paths.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

// Bounds on the relink search: at most eight folder levels below `where`, and at most this many
// directory entries looked at in all.
constexpr int kSearchDepth = 8;
constexpr size_t kSearchMost = 100000;

// Relative names count from the project's folder; absolute ones are kept as they are.
fs::path FileOf(const fs::path& folder, const std::string& name) {
  const fs::path p = PathFromText(name);
  return p.is_relative() ? folder / p : p;
}

// ASCII letters only; other bytes pass unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Either separator counts, so "a\b.jpg" and "a/b.jpg" both give "b.jpg".
std::string BaseName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The file name of an item: the text of "file", or the item itself.
const Json* ItemFile(const Json& item) { return item.is_object() ? item.Find("file") : &item; }

// Empty for an item without a string file name, which callers take as no file.
std::string ItemName(const Json& item) {
  const Json* f = ItemFile(item);
  return f != nullptr && f->is_string() ? f->text() : std::string();
}

Json& Items(Json& manifest) {
  Json* items = manifest.Find("items");
  if (items == nullptr || !items->is_array()) throw StudioError(400, "The manifest has no list of items.");
  return *items;
}

}  // namespace

// Takes the path one step at a time: "items[2].file" reads the key "items" up to the '[', then
// index 2, then skips the '.' and reads "file" to the end. A key on a non-object, an index on a
// non-array, an index past the end or an absent key gives nullptr; an empty path gives the
// document itself.
Json* ValueAt(Json& doc, const std::string& path) {
  Json* at = &doc;
  size_t i = 0;
  while (i < path.size() && at != nullptr) {
    if (path[i] == '[') {
      const size_t close = path.find(']', i);
      if (close == std::string::npos || !at->is_array()) return nullptr;
      const size_t n = std::stoul(path.substr(i + 1, close - i - 1));
      at = n < at->items().size() ? &at->items()[n] : nullptr;
      i = close + 1;
    } else {
      if (path[i] == '.') ++i;
      const size_t end = path.find_first_of(".[", i);
      const std::string key = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
      at = at->is_object() ? at->Find(key) : nullptr;
      i = end == std::string::npos ? path.size() : end;
    }
  }
  return at;
}

RelinkResult Relink(Json& manifest, const fs::path& folder, const fs::path& where) {
  RelinkResult out;
  std::vector<FileRef> missing;
  for (const auto& ref : FileRefs(manifest)) {
    // Only a regular file counts as present, so a name that now points at a folder is searched for
    // too.
    std::error_code ec;
    if (!fs::is_regular_file(FileOf(folder, ref.name), ec)) missing.push_back(ref);
  }
  // Nothing is searched when every file is found.
  if (missing.empty()) return out;
  // Every file of `where` by its name (and by its name in lower case, for
  // files whose case changed on the way), the shallowest first.
  std::map<std::string, fs::path> exact, folded;
  std::vector<fs::path> level{where};
  size_t seen = 0;
  // Breadth-first, level by level, so the first file seen under a name is the shallowest, and
  // emplace below keeps that first one rather than a deeper one.
  for (int depth = 0; depth < kSearchDepth && !level.empty() && seen < kSearchMost; ++depth) {
    std::vector<fs::path> next;
    for (const auto& dir : level) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        // The break leaves only this folder; the loop condition on `seen` then stops any further
        // level.
        if (++seen > kSearchMost) break;
        const std::string name = PathText(entry.path().filename());
        // Names starting with '.' are skipped, folders included.
        if (!name.empty() && name[0] == '.') continue;
        // Symlinked folders are not descended into.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
          next.push_back(entry.path());
        } else if (entry.is_regular_file(ec)) {
          exact.emplace(name, entry.path());
          folded.emplace(Lower(name), entry.path());
        }
      }
    }
    level = std::move(next);
  }
  std::map<std::string, std::string> renamed;
  for (const auto& ref : missing) {
    const std::string base = BaseName(ref.name);
    const fs::path* found = nullptr;
    // An exact name match is preferred to one that differs only in ASCII case.
    if (const auto it = exact.find(base); it != exact.end()) {
      found = &it->second;
    } else if (const auto folded_it = folded.find(Lower(base)); folded_it != folded.end()) {
      found = &folded_it->second;
    }
    const auto name = found != nullptr ? NameInside(folder, *found) : std::nullopt;
    // A file that is not found, or for which NameInside gives nothing, leaves the reference still
    // missing; each such old name is listed once.
    if (!name) {
      if (std::find(out.still_missing.begin(), out.still_missing.end(), ref.name) == out.still_missing.end())
        out.still_missing.push_back(ref.name);
      continue;
    }
    // Every reference to the old name is rewritten at its own path, but the old name enters
    // `relinked` only on its first rewrite.
    if (Json* v = ValueAt(manifest, ref.path)) *v = Json(*name);
    if (renamed.emplace(ref.name, *name).second) out.relinked.push_back(ref.name);
  }
  return out;
}

void SortItems(Json& manifest, const fs::path& folder, bool by_date) {
  std::vector<Json>& items = Items(manifest).items();
  struct Keyed {
    std::optional<TakenAt> taken;
    std::string name;
    Json item;
  };
  std::vector<Keyed> keyed;
  for (auto& item : items) {
    // Items are moved into the keyed list and moved back after sorting; a photograph's date is
    // read only when sorting by date.
    Keyed k{std::nullopt, ItemName(item), std::move(item)};
    if (by_date) k.taken = ReadPhotoFacts(FileOf(folder, k.name)).taken;
    keyed.push_back(std::move(k));
  }
  // Dated items come first, oldest first; equal dates and all undated items fall back to the
  // natural order of their names, and stable_sort keeps items with equal names in their old order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.taken.has_value() != b.taken.has_value()) return a.taken.has_value();
    if (a.taken && *a.taken != *b.taken) return *a.taken < *b.taken;
    return NaturalLess(a.name, b.name);
  });
  items.clear();
  for (auto& k : keyed) items.push_back(std::move(k.item));
}

void SetCaptions(Json& manifest, const fs::path& folder, const std::vector<size_t>& indices,
                 const CaptionPattern& pattern) {
  std::vector<Json>& items = Items(manifest).items();
  // Every index is checked before any item changes, so an index out of range leaves the manifest
  // as it was.
  for (const size_t i : indices)
    if (i >= items.size())
      throw StudioError(400, "There is no item " + std::to_string(i) + " (the manifest has " +
                                 std::to_string(items.size()) + ").");
  for (const size_t i : indices) {
    Json& item = items[i];
    const std::string name = ItemName(item);
    // Items without a file name are skipped.
    if (name.empty()) continue;
    // The caption sees the base name only, so {file} gives "b.jpg" for "photos/b.jpg".
    const std::string text = FormatCaption(pattern, ReadPhotoFacts(FileOf(folder, name)), BaseName(name));
    // A plain string item becomes {"file": name} so that it can hold a caption.
    if (!item.is_object()) item = Json{{"file", Json(name)}};
    Json* caption = item.Find("caption");
    // Empty text removes only the caption's text, and the whole caption once nothing else is left
    // in it; a caption that is not an object is left alone.
    if (text.empty()) {
      if (caption != nullptr && caption->is_object()) {
        caption->Erase("text");
        if (caption->members().empty()) item.Erase("caption");
      }
      continue;
    }
    // A caption that is not an object is replaced by a new, empty object before the text is set.
    if (caption == nullptr || !caption->is_object()) caption = &item.Set("caption", Json::Object());
    caption->Set("text", Json(text));
  }
}

}  // namespace lf::studio
