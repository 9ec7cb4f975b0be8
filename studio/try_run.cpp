/*
 * Runs one try or install at a time on a background thread. The build goes through builder_, and
 * its progress is folded into the try or install state. When the build succeeds, a final step
 * plays the built saver with the player or registers it as the screen saver. States are kept under
 * mutex_, and each change is published as an event named try or install; thread_mutex_ orders the
 * starts and joins, and busy_ marks a build or its final step under way.
 */
#include "studio/try_run.h"

#include <string_view>

#include "payload/path_text.h"
#include "payload/temp_folder.h"
#include "studio/build.h"
#include "studio/events.h"
#include "studio/player_process.h"
#include "studio/project.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

std::string TitleOf(const Json& manifest, const std::string& name) {
  // The manifest's non-empty title, else the stem of the manifest's name, e.g. "trip" for
  // "trip.json".
  if (const Json* t = manifest.Find("title"); t != nullptr && t->is_string() && !t->text().empty()) return t->text();
  return PathText(PathFromText(name).stem());
}

fs::path SaverName(const Json& manifest, const std::string& name) {
  return PathFromText(FileNameOfTitle(TitleOf(manifest, name)) + ".scr");
}

Json Strings(const std::vector<std::string>& list) {
  Json out = Json::Array();
  for (const auto& s : list) out.Push(Json(s));
  return out;
}

}  // namespace

std::string TryInstall::SaverFileName(const Json& manifest, const std::string& name) {
  return PathText(SaverName(manifest, name));
}

TryInstall::TryInstall(EventHub& events, std::vector<fs::path> players)
    : events_(events),
      builder_([this](const char* type, Json data) {
        // Only build reports are taken; other event types are dropped.
        if (std::string_view(type) == "build") ReportProgress(std::move(data));
      }, std::move(players)) {
  starter_ = [](const fs::path& saver) { return StartPlayer(saver, ThisProgram()); };
}

TryInstall::~TryInstall() {
  // Setting stop_ first keeps a build that ends now from starting the player. Then the build is
  // cancelled, a running player stopped and the thread joined.
  stop_ = true;
  builder_.Cancel();
  StopTry();
  Wait();
}

void TryInstall::Wait() {
  std::lock_guard lock(thread_mutex_);
  if (thread_.joinable()) thread_.join();
}

InstallPlaces TryInstall::places() const { return places_ ? *places_ : DefaultInstallPlaces(); }

Json TryInstall::Status() const {
  std::lock_guard lock(mutex_);
  return {{"busy", Json(busy_.load())}, {"try", try_state_}, {"install", install_state_}};
}

void TryInstall::Report(const char* what, Json state) {
  {
    std::lock_guard lock(mutex_);
    (std::string(what) == "try" ? try_state_ : install_state_) = state;
  }
  events_.Publish(what, WriteJson(state));
}

void TryInstall::ReportProgress(Json progress) {
  Json state;
  const char* what = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Progress that comes when no build is under way is dropped.
    if (building_ == nullptr) return;
    what = building_;
    state = std::string_view(what) == "try" ? try_state_ : install_state_;
    state.Set("progress", std::move(progress));
  }
  Report(what, std::move(state));
}

void TryInstall::StopTry() {
  std::lock_guard lock(mutex_);
  // player_ is set and cleared under mutex_ by the thread, so StopTry cannot reach a player that
  // has been freed.
  if (player_ != nullptr) player_->Stop();
}

void TryInstall::Start(const char* what, const Json& manifest, const fs::path& folder, const std::string& name,
                       const fs::path& output, std::function<Json()> then) {
  // The caller holds thread_mutex_.
  if (thread_.joinable()) thread_.join();
  BuildOptions options;
  options.output = output;
  // The build's progress, from its first report, belongs to `what`.
  Json before;
  {
    std::lock_guard lock(mutex_);
    Json& state = std::string_view(what) == "try" ? try_state_ : install_state_;
    before = state;
    state = {{"state", Json("building")}, {"saver", Json(PathText(output))}};
    // building_ is set before the builder starts, so its earliest progress lands in this state.
    building_ = what;
  }
  try {
    builder_.Start(manifest, folder, name, options);
  } catch (const std::exception&) {
    std::lock_guard lock(mutex_);
    (std::string_view(what) == "try" ? try_state_ : install_state_) = before;
    building_ = nullptr;
    throw;  // refused: nothing started
  }
  busy_ = true;
  Json building;
  {
    std::lock_guard lock(mutex_);
    building = std::string_view(what) == "try" ? try_state_ : install_state_;  // with any progress reported already
  }
  Report(what, std::move(building));
  thread_ = std::thread([this, what, then = std::move(then)] {
    Json state;
    try {
      builder_.Wait();
      {
        std::lock_guard lock(mutex_);
        // Cleared first, so progress arriving after the build ends does not overwrite the outcome.
        building_ = nullptr;
      }
      const Json built = builder_.Status();
      const Json* error = built.Find("error");
      // A missing or null result counts as a failure, with the builder's error or a cancelled
      // build.
      if (built.Find("result") == nullptr || built.Find("result")->is_null()) {
        state = {{"state", Json("failed")},
                 {"error", error != nullptr && error->is_string() ? *error : Json("The build was cancelled.")}};
      } else {
        state = then();
      }
    } catch (const StudioError& e) {
      state = {{"state", Json("failed")}, {"error", Json(e.what())}};
    } catch (const std::bad_alloc&) {
      state = {{"state", Json("failed")}, {"error", Json("There is not enough memory.")}};
    } catch (const std::exception& e) {
      state = {{"state", Json("failed")}, {"error", Json(e.what())}};
    }
    // busy_ clears before the last report, so a page that sees the outcome can start again at
    // once.
    busy_ = false;
    Report(what, std::move(state));
  });
}

void TryInstall::StartTry(const Json& manifest, const fs::path& folder, const std::string& name) {
  std::lock_guard starting(thread_mutex_);
  // The check runs under thread_mutex_, so two starts cannot both pass it.
  if (busy_) throw StudioError(409, "A try or an install is under way: wait for it to end.");
  std::shared_ptr<TempFolder> temp;
  try {
    temp = std::make_shared<TempFolder>();
  } catch (const std::exception& e) {
    throw StudioError(500, std::string("No temporary folder for the try: ") + e.what());
  }
  const fs::path output = temp->path() / SaverName(manifest, name);
  Start("try", manifest, folder, name, output, [this, temp, output]() -> Json {
    // The studio began ending during the build, so no player is started.
    if (stop_) return {{"state", Json("ended")}};
    std::unique_ptr<PlayerProcess> player = starter_(output);
    {
      std::lock_guard lock(mutex_);
      player_ = player.get();
    }
    Report("try", {{"state", Json("playing")}});
    const int code = player->Wait();
    {
      std::lock_guard lock(mutex_);
      player_ = nullptr;
    }
    player.reset();
    std::error_code ec;
    fs::remove(output, ec);  // and its folder, with the last holder of `temp`
    return {{"state", Json("ended")}, {"exit_code", Json(static_cast<int64_t>(code))}};
  });
}

void TryInstall::StartInstall(const Json& manifest, const fs::path& folder, const std::string& name,
                              const InstallPlaces& places) {
  std::lock_guard starting(thread_mutex_);
  if (busy_) throw StudioError(409, "A try or an install is under way: wait for it to end.");
  std::error_code ec;
  // The folder is made before the build, so a place that cannot be written fails with 500 at once.
  fs::create_directories(places.folder, ec);
  if (ec) throw StudioError(500, PathText(places.folder) + ": cannot be made (" + ec.message() + ")");
  const fs::path output = places.folder / SaverName(manifest, name);
  const std::string title = TitleOf(manifest, name);
  Start("install", manifest, folder, name, output, [output, title, places]() -> Json {
    const InstallReport r = RegisterSaver(output, title, places);
    return {{"state", Json("done")},
            {"saver", Json(PathText(r.saver))},
            {"changes", Strings(r.changes)},
            {"undo", Strings(r.undo)}};
  });
}

}  // namespace lf::studio
