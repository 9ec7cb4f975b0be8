#pragma once
// A studio project: a folder with a manifest (`lumaframer.json` unless one
// was named) and its media. The manifest is held as a document that the page
// edits; every change becomes a step of the history (undo and redo while the
// studio runs) and is handed on to be written. A folder without a manifest
// starts one from its pictures and clips, in natural order; it is written on
// the first change, not before, and a manifest nobody changed is never
// rewritten.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "studio/json_doc.h"

namespace lf::studio {

// A request or start the studio cannot serve; `status` is the HTTP status
// that answers it.
class StudioError : public std::runtime_error {
 public:
  StudioError(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

inline constexpr const char* kDefaultManifestName = "lumaframer.json";
// At least this many steps can be undone.
inline constexpr size_t kHistorySteps = 200;

struct ProjectFile {
  std::string name;  // as the manifest names it, or relative to the folder with "/"
  std::string kind;  // "picture", "clip", "track", "mask" or "other"
  uint64_t size = 0;
  bool missing = false;
  bool used = false;  // named by the manifest
};

struct Problem {
  std::string path;  // "items[3].caption.text"; empty for the whole manifest
  std::string message;
};

// A file the manifest names, with where and for what.
struct FileRef {
  std::string path;  // the member naming it: "items[2].file", "music[0]"
  std::string name;  // as written
  std::string use;   // "picture", "clip", "mask", "track", "preview", "banner", "background"
};
std::vector<FileRef> FileRefs(const Json& manifest);

class Project {
 public:
  struct State {
    Json manifest;
    int64_t revision = 0;
    bool can_undo = false;
    bool can_redo = false;
  };
  using ChangeFn = std::function<void(const std::string& text, int64_t revision)>;

  // Opens a folder or a manifest file. Throws StudioError for a source that
  // is neither, or a manifest that is not a JSON object.
  explicit Project(const std::filesystem::path& source);

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& manifest_file() const { return manifest_file_; }
  std::string manifest_name() const;

  // Called with the manifest's text and the new revision after every change
  // (to write it), under the project's lock.
  void OnChange(ChangeFn fn);

  State Current() const;
  // Puts `manifest` in place when `revision` is the current one; false
  // when it is not (the page is behind). Throws StudioError(403) for a file
  // name that reaches outside the folder and was not in the manifest
  // already, StudioError(400) for a manifest that is not an object.
  bool Replace(Json manifest, int64_t revision);
  // Throws StudioError(403), as Replace does, for a name in `manifest`
  // that reaches outside the folder and was never in the manifest.
  void CheckNames(const Json& manifest) const;
  // One change made from the current document, as one step.
  void Change(const std::function<void(Json&)>& edit);
  bool Undo();
  bool Redo();

  // What `pack` would refuse, each by the member at fault.
  std::vector<Problem> Problems() const;
  // The files the manifest names, then the other media of the folder.
  std::vector<ProjectFile> Files() const;

 private:
  void Step(Json next);  // under mutex_
  void CheckNamesLocked(const Json& manifest) const;  // under mutex_
  void Changed(const Json& doc);

  std::filesystem::path folder_;
  std::filesystem::path manifest_file_;
  mutable std::mutex mutex_;
  std::vector<Json> history_;
  size_t at_ = 0;
  int64_t revision_ = 1;
  ChangeFn on_change_;
  struct Checked {
    uintmax_t size;
    std::filesystem::file_time_type time;
    std::string message;  // empty: fine
  };
  mutable std::map<std::filesystem::path, Checked> checked_;
};

// The manifest of a new project from `folder`: its pictures and clips in
// natural order, titled by the folder's name.
Json ManifestFromFolder(const std::filesystem::path& folder);

}  // namespace lf::studio
