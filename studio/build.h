#pragma once
// Building the screen saver from the studio: the project's manifest through
// the same code as `pack`, on a thread of its own, with its progress (items
// and bytes), result and errors sent to the pages as events. A cancelled or
// failed build leaves no file behind.

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "author/reduce.h"
#include "studio/json_doc.h"

namespace lf::studio {

class EventHub;

struct BuildOptions {
  // Where to write; relative names count from the project's folder. Default:
  // TITLE.scr in the project's folder.
  std::optional<std::filesystem::path> output;
  std::optional<author::BoxSize> max_size;
};

// Where a build's progress and end go: the event's type ("build", "result",
// "build-error", "build-cancelled") and its data.
using BuildReporter = std::function<void(const char* type, Json data)>;

class Builder {
 public:
  // `players`: where the player program is looked for, in order. The
  // user's Build reports on the pages' event stream; Try and Install have
  // builders of their own that report elsewhere.
  Builder(EventHub& events, std::vector<std::filesystem::path> players);
  Builder(BuildReporter reporter, std::vector<std::filesystem::path> players);
  ~Builder();  // cancels a build and waits for it
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Starts building `manifest` (whose files count from `folder`; `name` is
  // the manifest's file name). Throws StudioError: 409 while a build runs,
  // 400 for a manifest `pack` refuses or an output that cannot be written,
  // 500 without a player program. Returns the output's path.
  std::filesystem::path Start(const Json& manifest, const std::filesystem::path& folder, const std::string& name,
                              const BuildOptions& options);
  void Cancel();
  bool running() const { return running_; }
  // {running, progress, result, error, cancelled} of the last build.
  Json Status() const;
  // Waits until no build runs.
  void Wait();

 private:
  void Run(const std::string& text, std::filesystem::path folder, std::string name, std::filesystem::path player,
           std::filesystem::path output, BuildOptions options);
  void Publish(const char* type, Json data);

  BuildReporter reporter_;
  std::vector<std::filesystem::path> players_;
  std::mutex thread_mutex_;  // the thread's handle
  mutable std::mutex mutex_;  // what the build reports
  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
  Json progress_;
  Json result_;
  std::string error_;
  bool cancelled_ = false;
  std::thread thread_;
};

// A title as a file name: the characters Windows does not allow in names
// become "_", trailing dots and spaces go; "screensaver" for nothing left.
std::string FileNameOfTitle(const std::string& title);

// "3840x2160" as a size; nothing for text of another form or sizes below 1.
std::optional<author::BoxSize> ParseBoxSize(const std::string& text);

}  // namespace lf::studio
