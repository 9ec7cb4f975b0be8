#pragma once
// Try and Install: the project built through a Builder of their own (the same
// code as Build and `pack`), then either played by the real player from a
// temporary file that goes when the player ends, or installed for the user
// (install.h). One at a time; each reports its build's progress and its end
// on the event stream as its own ("try", "install") and in Status(), never
// as the user's Build, which may run beside it.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "studio/build.h"
#include "studio/install.h"
#include "studio/json_doc.h"

namespace lf::studio {

class EventHub;
class PlayerProcess;

class TryInstall {
 public:
  using PlayerStarter = std::function<std::unique_ptr<PlayerProcess>(const std::filesystem::path& saver)>;

  // `players`: where the player program is looked for, in order.
  TryInstall(EventHub& events, std::vector<std::filesystem::path> players);
  ~TryInstall();  // ends a running player and waits
  TryInstall(const TryInstall&) = delete;
  TryInstall& operator=(const TryInstall&) = delete;

  // Builds `manifest` (files from `folder`, manifest file `name`) to a
  // temporary saver and plays it. Throws StudioError: 409 while a try or an
  // install runs; what Builder::Start throws.
  void StartTry(const Json& manifest, const std::filesystem::path& folder, const std::string& name);
  // Ends the running try's player.
  void StopTry();
  // Builds into places.folder and makes it the current screen saver.
  void StartInstall(const Json& manifest, const std::filesystem::path& folder, const std::string& name,
                    const InstallPlaces& places);
  bool busy() const { return busy_; }
  // Whether a try's or an install's build runs.
  bool building() const { return builder_.running(); }
  // The saver's file name for `manifest` (named `name`), as Try and Install write it.
  static std::string SaverFileName(const Json& manifest, const std::string& name);
  // {"try": {state, error}, "install": {state, saver, changes, undo, error}}
  Json Status() const;
  // Waits for the running try or install.
  void Wait();

  // Tests start something else than the real player, and install elsewhere.
  void set_player_starter(PlayerStarter starter) { starter_ = std::move(starter); }
  void set_places(InstallPlaces places) { places_ = std::move(places); }
  // The places Install uses: this user's, unless a test set others.
  InstallPlaces places() const;

 private:
  // Starts the build to `output` and then `then` on the worker thread.
  void Start(const char* what, const Json& manifest, const std::filesystem::path& folder, const std::string& name,
             const std::filesystem::path& output, std::function<Json()> then);
  void Report(const char* what, Json state);
  // The running build's progress, as the try's or install's "building" state.
  void ReportProgress(Json progress);

  EventHub& events_;
  PlayerStarter starter_;
  std::optional<InstallPlaces> places_;
  PlayerProcess* player_ = nullptr;  // the running try's, under mutex_
  std::atomic<bool> busy_{false};
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;  // the states, the player
  Json try_state_;
  Json install_state_;
  const char* building_ = nullptr;  // "try" or "install" while its build runs, under mutex_
  std::mutex thread_mutex_;
  std::thread thread_;
  Builder builder_;  // last: its reports use the members above
};

}  // namespace lf::studio
