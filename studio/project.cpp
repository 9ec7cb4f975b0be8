/*
 * Holds a project's manifest as a history of JSON documents with one current position, guarded by
 * one mutex. Edits arrive whole through Replace, which checks the page's revision and any names
 * leading outside the folder, or as a function through Change. Both end in Step, which cuts the
 * redo tail, appends, raises the revision and passes the text to the change callback. FileRefs
 * walks a manifest for the files it names. Problems checks those files against pack's rules and
 * caches each file's verdict by size and time. Files lists them beside the folder's other media.
 */
#include "studio/project.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "author/file_kinds.h"
#include "author/json.h"
#include "author/manifest.h"
#include "author/pack.h"
#include "payload/path_text.h"
#include "studio/natural_order.h"
#include "studio/project_paths.h"

namespace lf::studio {

namespace fs = std::filesystem;
using author::Use;

namespace {

// How far the folder's other media are looked for, and how many are listed.
constexpr int kListDepth = 4;
// The listing stops at this many entries in all, the manifest's own files included.
constexpr size_t kListMost = 20000;

bool IsHidden(const fs::path& p) {
  const std::string name = PathText(p.filename());
  // Names starting with a dot are skipped both when starting a manifest and when listing.
  return !name.empty() && name[0] == '.';
}

bool IsItemMedia(const fs::path& p) {
  return author::AcceptedExtension(p, Use::kPicture) || author::AcceptedExtension(p, Use::kVideo);
}

// What a file is for by its extension alone.
std::string KindByExtension(const fs::path& p) {
  if (author::AcceptedExtension(p, Use::kPicture)) return "picture";
  if (author::AcceptedExtension(p, Use::kVideo)) return "clip";
  if (author::AcceptedExtension(p, Use::kMusic)) return "track";
  return "other";
}

// Maps FileRefs' use names to pack's uses; an unknown name falls back to Use::kPicture.
Use UseOf(const std::string& use) {
  static const std::pair<const char*, Use> kUses[] = {
      {"picture", Use::kPicture}, {"clip", Use::kVideo},       {"mask", Use::kMask},
      {"track", Use::kMusic},     {"preview", Use::kPreview}, {"banner", Use::kBanner},
      {"background", Use::kBackground},
  };
  for (const auto& [name, u] : kUses)
    if (use == name) return u;
  return Use::kPicture;
}

std::string KindOfUse(const std::string& use) {
  // Preview, banner and background files are listed as pictures; clips, masks and tracks keep
  // their use as their kind.
  if (use == "clip" || use == "mask" || use == "track") return use;
  return "picture";
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw StudioError(500, PathText(file) + ": cannot open the manifest");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A path as the manifest writes it: relative to the folder, or as written.
fs::path FileOf(const fs::path& folder, const std::string& name) {
  const fs::path p = PathFromText(name);
  // A relative name, even one with "..", is joined to the folder; an absolute one stands as
  // written.
  return p.is_relative() ? folder / p : p;
}

// `pack`'s check of one file for its use, without the manifest around it.
std::string CheckOne(const fs::path& file, Use use) {
  // Builds a one-file PayloadSpec filling only this use's slot and lets pack's content check judge
  // it; an empty message means the file passes.
  PayloadSpec contents;
  ItemData data = ItemData::FromFile(file);
  const std::string ext = PathText(file.extension());
  switch (use) {
    case Use::kPicture:
    case Use::kVideo: {
      PayloadSpec::Media m;
      m.record.ext = ext;
      m.data = data;
      contents.images.push_back(std::move(m));
      break;
    }
    case Use::kMask: {
      PayloadSpec::Mask m;
      m.data = data;
      contents.masks.push_back(std::move(m));
      break;
    }
    case Use::kMusic: {
      PayloadSpec::Media m;
      m.record.ext = ext;
      m.data = data;
      contents.music.push_back(std::move(m));
      break;
    }
    case Use::kPreview: contents.preview = data; break;
    case Use::kBanner: contents.banner = data; break;
    case Use::kBackground: contents.background = data; break;
  }
  try {
    author::CheckContentFiles(contents);
  } catch (const author::PackError& e) {
    return e.what();
  }
  return {};
}

// Every name in `doc` that a request may not bring in: those not inside the
// folder by their text.
std::set<std::string> OutsideNames(const Json& doc) {
  // For example, "a/b.jpg" is plain and left out, while "../shared/b.jpg" or an absolute path goes
  // in.
  std::set<std::string> out;
  for (const auto& ref : FileRefs(doc))
    if (!IsPlainName(ref.name)) out.insert(ref.name);
  return out;
}

}  // namespace

std::vector<FileRef> FileRefs(const Json& m) {
  std::vector<FileRef> out;
  if (!m.is_object()) return out;
  auto add = [&](const Json* v, const std::string& path, const std::string& use) {
    // Absent, non-string or empty members are skipped, so a half-written manifest still yields the
    // references it has.
    if (v != nullptr && v->is_string() && !v->text().empty()) out.push_back({path, v->text(), use});
  };
  auto list = [&](const char* key, const std::string& use) {
    const Json* v = m.Find(key);
    if (v == nullptr || !v->is_array()) return;
    for (size_t i = 0; i < v->items().size(); ++i)
      add(&v->items()[i], std::string(key) + "[" + std::to_string(i) + "]", use);
  };
  add(m.Find("preview"), "preview", "preview");
  add(m.Find("banner"), "banner", "banner");
  if (const Json* b = m.Find("background"); b != nullptr && b->is_object())
    add(b->Find("picture"), "background.picture", "background");
  list("masks", "mask");
  list("music", "track");
  if (const Json* items = m.Find("items"); items != nullptr && items->is_array()) {
    for (size_t i = 0; i < items->items().size(); ++i) {
      const Json& item = items->items()[i];
      const std::string path = "items[" + std::to_string(i) + "]";
      // An item is either the name itself or an object with "file"; clip or picture follows from
      // the extension.
      const Json* file = item.is_object() ? item.Find("file") : &item;
      if (file == nullptr || !file->is_string()) continue;
      const bool clip = author::AcceptedExtension(PathFromText(file->text()), Use::kVideo).has_value();
      add(file, item.is_object() ? path + ".file" : path, clip ? "clip" : "picture");
    }
  }
  return out;
}

Json ManifestFromFolder(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // Only the folder's top level is read: regular, visible picture and clip files. A listing
    // error is reported after the loop.
    if (!entry.is_regular_file(ec) || IsHidden(entry.path()) || !IsItemMedia(entry.path())) continue;
    names.push_back(PathText(entry.path().filename()));
  }
  if (ec) throw StudioError(500, PathText(folder) + ": cannot list the folder: " + ec.message());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  Json items = Json::Array();
  for (auto& n : names) items.Push(Json(std::move(n)));
  // The normalized absolute path gives "." or a trailing separator a real name; a root folder has
  // none and gets no title.
  fs::path named = fs::absolute(folder).lexically_normal();
  if (!named.has_filename()) named = named.parent_path();
  const std::string title = PathText(named.filename());
  Json doc = Json::Object();
  if (!title.empty()) doc.Set("title", Json(title));
  doc.Set("items", std::move(items));
  return doc;
}

Project::Project(const fs::path& source) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(source, ec).lexically_normal();
  Json doc;
  if (fs::is_directory(absolute, ec)) {
    // lexically_normal leaves a trailing separator as an empty filename, and then the parent is
    // the folder itself.
    folder_ = absolute.has_filename() ? absolute : absolute.parent_path();
    manifest_file_ = folder_ / kDefaultManifestName;
    // A null doc means the manifest is read from disk below; a folder without the default manifest
    // gets one built from its media instead.
    doc = fs::exists(manifest_file_, ec) ? Json() : ManifestFromFolder(folder_);
  } else if (fs::is_regular_file(absolute, ec)) {
    folder_ = absolute.parent_path();
    manifest_file_ = absolute;
  } else {
    throw StudioError(404, PathText(source) + ": no such folder or manifest");
  }
  if (doc.is_null()) {
    try {
      doc = ParseJsonText(ReadText(manifest_file_));
    } catch (const author::JsonError& e) {
      throw StudioError(400, PathText(manifest_file_) + ":" + e.what());
    }
    if (!doc.is_object()) throw StudioError(400, PathText(manifest_file_) + ": the manifest is not a JSON object");
  }
  // The history starts with one entry, at position 0 and revision 1, so nothing can be undone yet.
  history_.push_back(std::move(doc));
}

std::string Project::manifest_name() const { return PathText(manifest_file_.filename()); }

void Project::OnChange(ChangeFn fn) {
  std::lock_guard lock(mutex_);
  on_change_ = std::move(fn);
}

Project::State Project::Current() const {
  std::lock_guard lock(mutex_);
  return {history_[at_], revision_, at_ > 0, at_ + 1 < history_.size()};
}

void Project::Step(Json next) {
  if (next == history_[at_]) return;  // nothing changed: nothing to undo or write
  // Drops redo steps before appending: with five entries and at_ = 2, the last two go, the new one
  // is fourth and at_ becomes 3.
  history_.resize(at_ + 1);
  history_.push_back(std::move(next));
  // At most kHistorySteps + 1 documents stay, the current one and 200 undo steps; the oldest goes
  // first.
  if (history_.size() > kHistorySteps + 1) history_.erase(history_.begin());
  at_ = history_.size() - 1;
  // Every Step, Undo and Redo raises the revision, so Replace refuses a page that still holds an
  // older one.
  ++revision_;
  Changed(history_[at_]);
}

void Project::Changed(const Json& doc) {
  // Runs with mutex_ held by every caller, so the callback must not call back into this Project.
  if (on_change_) on_change_(WriteJson(doc, true), revision_);
}

bool Project::Replace(Json manifest, int64_t revision) {
  if (!manifest.is_object()) throw StudioError(400, "The manifest must be a JSON object.");
  std::lock_guard lock(mutex_);
  // A stale revision is refused before any check; an identical manifest at the current revision
  // still returns true but makes no step.
  if (revision != revision_) return false;
  CheckNamesLocked(manifest);
  Step(std::move(manifest));
  return true;
}

// Names leading outside the folder stay only as the user's manifest had them.
void Project::CheckNamesLocked(const Json& manifest) const {
  // An outside name passes only if the current document or one still in the history had it; older
  // documents are scanned only when the current one lacks it.
  const std::set<std::string> known = OutsideNames(history_[at_]);
  for (const auto& name : OutsideNames(manifest)) {
    bool had = known.count(name) > 0;
    for (size_t i = 0; i < history_.size() && !had; ++i) had = OutsideNames(history_[i]).count(name) > 0;
    if (!had) throw StudioError(403, name + ": not a name inside the project's folder");
  }
}

void Project::CheckNames(const Json& manifest) const {
  std::lock_guard lock(mutex_);
  CheckNamesLocked(manifest);
}

void Project::Change(const std::function<void(Json&)>& edit) {
  std::lock_guard lock(mutex_);
  Json next = history_[at_];
  edit(next);
  Step(std::move(next));
}

bool Project::Undo() {
  std::lock_guard lock(mutex_);
  if (at_ == 0) return false;
  --at_;
  // Undo and Redo raise the revision and hand the document to the callback as well, so moving
  // through history reaches the file too.
  ++revision_;
  Changed(history_[at_]);
  return true;
}

bool Project::Redo() {
  std::lock_guard lock(mutex_);
  if (at_ + 1 >= history_.size()) return false;
  ++at_;
  ++revision_;
  Changed(history_[at_]);
  return true;
}

std::vector<Problem> Project::Problems() const {
  std::lock_guard lock(mutex_);
  const Json& doc = history_[at_];
  std::vector<Problem> out;
  // Manifest-level problems come first, with pack's paths; file checks follow in FileRefs order.
  for (auto& p : author::ManifestProblems(WriteJson(doc), folder_)) out.push_back({p.path, p.message});
  for (const auto& ref : FileRefs(doc)) {
    const fs::path file = FileOf(folder_, ref.name);
    const Use use = UseOf(ref.use);
    if (!author::AcceptedExtension(file, use)) continue;  // a problem of the manifest, named above
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // A missing path, or one that is not a regular file, is reported without running pack's check.
    if (!fs::is_regular_file(status)) {
      out.push_back({ref.path, PathText(file) + ": no such file"});
      continue;
    }
    const auto size = fs::file_size(file, ec);
    const auto time = fs::last_write_time(file, ec);
    auto it = checked_.find(file);
    // The cached verdict stands while size and write time match; a changed file is checked again
    // and replaces its entry.
    if (it == checked_.end() || it->second.size != size || it->second.time != time)
      it = checked_.insert_or_assign(file, Checked{size, time, CheckOne(file, use)}).first;
    if (!it->second.message.empty()) out.push_back({ref.path, it->second.message});
  }
  return out;
}

std::vector<ProjectFile> Project::Files() const {
  std::vector<FileRef> refs;
  {
    std::lock_guard lock(mutex_);
    // Only the references are taken under the lock; the disk is read without it, so a slow folder
    // does not hold up edits.
    refs = FileRefs(history_[at_]);
  }
  std::vector<ProjectFile> out;
  std::set<std::string> listed;
  std::set<fs::path> seen;
  for (const auto& ref : refs) {
    // A name the manifest uses twice is listed once.
    if (!listed.insert(ref.name).second) continue;
    const fs::path file = FileOf(folder_, ref.name);
    std::error_code ec;
    // Every entry from the manifest is marked used; it is missing when its path is not a regular
    // file.
    ProjectFile f{ref.name, KindOfUse(ref.use), 0, !fs::is_regular_file(file, ec), true};
    if (!f.missing) f.size = fs::file_size(file, ec);
    seen.insert(file.lexically_normal());
    out.push_back(std::move(f));
  }
  // The folder's other media, for adding: breadth first, hidden folders skipped.
  std::error_code ec;
  std::vector<fs::path> level{folder_};
  // Depth 0 is the folder itself, so files up to three folders down are found; each level's
  // folders are sorted before the next is read.
  for (int depth = 0; depth < kListDepth && !level.empty() && out.size() < kListMost; ++depth) {
    std::vector<fs::path> next;
    for (const auto& dir : level) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (IsHidden(entry.path())) continue;
        // Symbolic links to folders are not descended into.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
          next.push_back(entry.path());
        } else if (entry.is_regular_file(ec)) {
          found.push_back(entry.path());
        }
      }
      std::sort(found.begin(), found.end(),
                [](const fs::path& a, const fs::path& b) { return NaturalLess(PathText(a), PathText(b)); });
      for (const auto& file : found) {
        if (out.size() >= kListMost) break;
        const std::string kind = KindByExtension(file);
        // Unknown kinds and files the manifest already names, by normalized path or by name, are
        // left out; NameInside drops files resolving outside the folder.
        if (kind == "other" || seen.count(file.lexically_normal()) > 0) continue;
        const auto name = NameInside(folder_, file);
        if (!name || listed.count(*name) > 0) continue;
        // The folder's other media are never missing and never used.
        out.push_back({*name, kind, fs::file_size(file, ec), false, false});
      }
    }
    std::sort(next.begin(), next.end(),
              [](const fs::path& a, const fs::path& b) { return NaturalLess(PathText(a), PathText(b)); });
    level = std::move(next);
  }
  return out;
}

}  // namespace lf::studio
