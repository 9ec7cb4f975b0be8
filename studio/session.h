#pragma once
// One run of the studio: the project with its autosave, the events to the
// open pages, the builder, the thumbnails, and when the studio should end.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "studio/autosave.h"
#include "studio/build.h"
#include "studio/events.h"
#include "studio/frame_counts.h"
#include "studio/presence.h"
#include "studio/project.h"
#include "studio/show_stream.h"
#include "studio/thumbnails.h"
#include "studio/try_run.h"

namespace lf::studio {

struct SessionOptions {
  std::filesystem::path source;  // a folder or a manifest
  // Where the player program is looked for, in order.
  std::vector<std::filesystem::path> players;
  // Threads making thumbnails; 0 for the machine's cores.
  unsigned thumb_workers = 0;
  // The studio ends when no page has been open this long.
  std::chrono::steady_clock::duration idle_limit = std::chrono::minutes(2);
  // Where the effects' frame counts are kept between runs (empty: not kept),
  // and the program's version that keys them.
  std::filesystem::path cache_folder;
  std::string version;
};

class Session {
 public:
  // Opens the project; throws StudioError.
  explicit Session(const SessionOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Project& project() { return project_; }
  EventHub& events() { return events_; }
  Builder& builder() { return builder_; }
  Presence& presence() { return presence_; }
  Thumbnailer& thumbs() { return *thumbs_; }
  AutoSaver& saver() { return saver_; }
  TryInstall& try_install() { return try_install_; }
  Previews& previews() { return *previews_; }
  FrameCounts& frame_counts() { return *frame_counts_; }

  // Asks the studio to end (Quit, Ctrl+C); it ends once no build runs.
  void RequestEnd(const std::string& why);
  // Whether an end was asked for (it waits for a running build).
  bool ending();
  // Why the studio should end now, or nothing while it should go on.
  std::optional<std::string> ShouldEnd(std::chrono::steady_clock::time_point now);

 private:
  Project project_;
  EventHub events_;  // before the saver, which tells it of failed writes
  AutoSaver saver_;
  Builder builder_;
  Presence presence_;
  TryInstall try_install_;
  std::unique_ptr<Thumbnailer> thumbs_;
  std::unique_ptr<FrameCounts> frame_counts_;
  std::mutex mutex_;
  std::optional<std::string> end_;
  // Last, so that its streams end first.
  std::unique_ptr<Previews> previews_ = std::make_unique<Previews>();
};

}  // namespace lf::studio
