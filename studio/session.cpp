/*
 * Builds one studio run's parts in member order and links them. A project change is saved by the
 * autosaver and announced as a "project" event, and each save result is announced as a "save"
 * event. ShouldEnd combines a requested end with the page-presence timeout, but never ends while a
 * build or a try-install build runs. The destructor stops the workers and then flushes the last
 * save.
 */
#include "studio/session.h"

#include <thread>

namespace lf::studio {

Session::Session(const SessionOptions& options)
    : project_(options.source),
      saver_(project_.manifest_file(),
             [this](const std::optional<std::string>& error) {
               events_.Publish("save", WriteJson({{"error", error ? Json(*error) : Json()}}));
             }),
      builder_(events_, options.players),
      presence_(options.idle_limit, std::chrono::steady_clock::now()),
      try_install_(events_, options.players),
      frame_counts_(std::make_unique<FrameCounts>(options.cache_folder, options.version)) {
  // hardware_concurrency may report 0, so at least one thumbnail worker is used.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  thumbs_ = std::make_unique<Thumbnailer>(project_.folder(),
                                          options.thumb_workers == 0 ? cores : options.thumb_workers);
  project_.OnChange([this](const std::string& text, int64_t revision) {
    saver_.Save(text);
    events_.Publish("project", WriteJson({{"revision", Json(revision)}}));
  });
  thumbs_->Prefetch(project_.Current().manifest);
}

Session::~Session() {
  frame_counts_.reset();  // cuts the count it makes short
  thumbs_.reset();  // cancels what is being made
  builder_.Cancel();
  builder_.Wait();
  saver_.Flush();
}

void Session::RequestEnd(const std::string& why) {
  std::lock_guard lock(mutex_);
  // Only the first reason is kept: a Quit followed by Ctrl+C still reports the Quit.
  if (!end_) end_ = why;
}

bool Session::ending() {
  std::lock_guard lock(mutex_);
  return end_.has_value();
}

std::optional<std::string> Session::ShouldEnd(std::chrono::steady_clock::time_point now) {
  if (builder_.running() || try_install_.building()) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (end_) return end_;
  // Reached only when no build runs and no end was requested.
  if (presence_.Gone(now)) return "no page has been open for two minutes";
  return std::nullopt;
}

}  // namespace lf::studio
