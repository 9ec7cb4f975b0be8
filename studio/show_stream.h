#pragma once
// Pictures streamed to the page as they are made: an effect played between
// two items, or the whole show on the real clock. A worker makes the frames
// and paces them; the connection takes them from a short queue, so a slow
// page holds the worker back instead of memory growing. A studio plays one
// stream at a time: starting one ends the one before, and a page that goes
// away ends its stream.
//
// The stream is multipart (`multipart/x-mixed-replace; boundary=lfframe`):
// each part a JPEG with headers saying what it shows (X-Frame, X-Time,
// X-Item, X-Effect), or a JSON part with the stream's news ({"end": ...},
// {"error": ...}).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "author/pack.h"
#include "base/random.h"
#include "gfx/bitmap32.h"
#include "studio/previews.h"

namespace lf::studio {

inline constexpr const char* kStreamBoundary = "lfframe";
inline constexpr const char* kStreamType = "multipart/x-mixed-replace; boundary=lfframe";

// One part of the stream: its headers (name, value) and body.
std::string StreamPart(const std::string& type, const std::vector<std::pair<std::string, std::string>>& headers,
                       const std::string& body);

// What a page asks of a playing show.
enum class ShowAction { kNone, kPause, kResume, kNext, kPrevious };

class FrameStream {
 public:
  using Clock = std::chrono::steady_clock;

  FrameStream() = default;
  ~FrameStream();  // cancels and waits for the worker
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  // Runs `work` on the stream's worker; what it throws ends the stream with
  // an error part, and its end with an end part.
  void Start(std::function<void(FrameStream&)> work);

  // The worker's side. Push waits while the queue is full; false once the
  // stream is cancelled (the worker then stops).
  bool Push(std::string part);
  // Waits until `due`, longer while paused (the pause is added to
  // paused_total()); false once cancelled. Wakes early for a page's action
  // when `for_actions`.
  bool WaitUntil(Clock::time_point due, bool for_actions = false);
  std::chrono::steady_clock::duration paused_total();
  // The action a page asked for since the last call (pause and resume are
  // handled here).
  ShowAction TakeAction();
  bool cancelled() const;

  // The connection's side: the next part within `wait`, or nothing (also
  // when the stream has ended: see done()).
  std::optional<std::string> Pop(std::chrono::milliseconds wait);
  bool done();
  void Cancel();
  // Waits for the worker to end (after Cancel, at once).
  void Finish();
  void Act(ShowAction action);
  bool paused();

 private:
  static constexpr size_t kQueued = 3;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> parts_;
  bool cancelled_ = false;
  bool finished_ = false;
  bool paused_ = false;
  Clock::time_point paused_since_;
  Clock::duration paused_total_{};
  ShowAction action_ = ShowAction::kNone;
  std::mutex worker_mutex_;  // Finish may come from two threads
  std::thread worker_;
};

// The previews of one studio: the pictures kept for them, the composer, and
// the one stream that plays.
class Previews {
 public:
  Previews() : composer_(pictures_) {}
  ~Previews();

  PictureStore& pictures() { return pictures_; }
  ItemComposer& composer() { return composer_; }

  // A new stream, ending the one before.
  std::shared_ptr<FrameStream> NewStream();
  // The stream playing now, if any.
  std::shared_ptr<FrameStream> current();
  void EndStreams();

  // The next effect of "random from the chosen ones": as the player picks
  // one, from the effects the manifest chose, drawn on from one click to the next.
  int32_t PickEffect(const std::string& effects);

 private:
  PictureStore pictures_;
  ItemComposer composer_;
  std::mutex mutex_;
  std::shared_ptr<FrameStream> stream_;
  std::vector<std::weak_ptr<FrameStream>> started_;  // ended ones may still wind down
  Random random_{static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

// An effect between two composed items as frames at the player's pace
// (one frame each kSlideshowFrameDelay ms at least, frames that fall behind
// the clock left out, the first and last always sent). Part headers:
// X-Frame (the picture's number as `lumaframer render --effect --out`
// numbers them), X-Effect.
void PlayEffectStream(FrameStream& stream, const Bitmap32& from, const Bitmap32& to, int32_t effect, int32_t steps);

// The settings of a streamed show.
struct ShowStreamOptions {
  std::filesystem::path folder;  // a private folder for the show's screen saver
  PreviewSize size{960, 540};
  size_t first_item = 0;
  // The run is sampled this often; only changed pictures are sent.
  std::chrono::milliseconds interval{20};
  std::chrono::minutes longest{120};
};

// Packs `contents` (its pictures made ready through `pictures`, kept as they
// are) into a screen saver in options.folder and plays it off screen on the
// real clock from options.first_item, obeying the page's actions. Part
// headers: X-Time (ms of the show), X-Item (the item shown, numbered as in
// the manifest).
void PlayShowStream(FrameStream& stream, PayloadSpec contents, PictureStore& pictures,
                    const ShowStreamOptions& options);

}  // namespace lf::studio
