/*
 * Streams preview frames as multipart parts. A FrameStream is a bounded queue between one worker
 * thread, which renders and pushes parts, and the request, which pops them. It also carries the
 * page's pause, next and previous actions, and it shifts frame deadlines by the time spent paused.
 * Previews keeps one current stream, cancels the old one when a new one starts, and remembers
 * started streams so its destructor can wait for their workers. PlayEffectStream renders one
 * transition; PlayShowStream packs the show into a screen saver file, runs it offscreen, and sends
 * a frame whenever the picture or the item changes.
 */
#include "studio/show_stream.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "author/render.h"
#include "payload/writer.h"
#include "show/run_offscreen.h"
#include "slideshow/compose_item.h"
#include "slideshow/run.h"
#include "studio/json_doc.h"
#include "studio/project.h"
#include "trans/catalogue.h"

namespace lf::studio {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A part is the boundary line, Content-Type, Content-Length, any extra headers, a blank line, the
// body and CRLF. A 10-byte body gives "Content-Length: 10".
std::string StreamPart(const std::string& type, const std::vector<std::pair<std::string, std::string>>& headers,
                       const std::string& body) {
  std::string part = std::string("--") + kStreamBoundary + "\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  for (const auto& [name, value] : headers) part += name + ": " + value + "\r\n";
  part += "\r\n";
  part += body;
  part += "\r\n";
  return part;
}

namespace {

std::string JsonPart(const Json& news) { return StreamPart("application/json", {}, WriteJson(news)); }

std::string FramePart(const Bitmap32& frame, std::vector<std::pair<std::string, std::string>> headers) {
  const std::vector<uint8_t> jpeg = EncodePreview(frame, false);
  return StreamPart("image/jpeg", headers, std::string(jpeg.begin(), jpeg.end()));
}

}  // namespace

FrameStream::~FrameStream() {
  // Cancels first, so that a worker blocked in Push or WaitUntil returns, and then joins it.
  Cancel();
  Finish();
}

void FrameStream::Finish() {
  // The lock stops two callers, such as this destructor and Previews' destructor, from joining the
  // same thread at once.
  std::lock_guard lock(worker_mutex_);
  if (worker_.joinable()) worker_.join();
}

void FrameStream::Start(std::function<void(FrameStream&)> work) {
  worker_ = std::thread([this, work = std::move(work)] {
    std::string last;
    try {
      work(*this);
      // The last part says whether the work ran out or was cancelled; an exception gives an error
      // part instead.
      last = JsonPart({{"end", Json(cancelled() ? "cancelled" : "done")}});
    } catch (const std::bad_alloc&) {
      last = JsonPart({{"error", Json("The studio is short of memory for this preview.")}});
    } catch (const std::exception& e) {
      last = JsonPart({{"error", Json(e.what())}});
    }
    std::lock_guard lock(mutex_);
    // A cancelled stream queues nothing more; finished_ tells Pop and done that no part is still
    // coming.
    if (!cancelled_) parts_.push_back(std::move(last));
    finished_ = true;
    changed_.notify_all();
  });
}

bool FrameStream::Push(std::string part) {
  std::unique_lock lock(mutex_);
  // Blocks while kQueued parts are waiting, so a slow page slows the worker instead of growing
  // memory. Cancel wakes it, and then it returns false.
  changed_.wait(lock, [&] { return cancelled_ || parts_.size() < kQueued; });
  if (cancelled_) return false;
  parts_.push_back(std::move(part));
  changed_.notify_all();
  return true;
}

bool FrameStream::WaitUntil(Clock::time_point due, bool for_actions) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancelled_) return false;
    // With for_actions, a pending next or previous ends the wait early so the show reacts at once.
    if (for_actions && action_ != ShowAction::kNone) return true;
    if (paused_) {
      // While paused there is no deadline; only Act or Cancel wakes this wait.
      changed_.wait(lock);
      continue;
    }
    // Deadlines move by all the time paused so far: a frame due at 5 s after 2 s of pause waits
    // until 7 s.
    const auto shifted = due + paused_total_;
    if (Clock::now() >= shifted) return true;
    changed_.wait_until(lock, shifted);
  }
}

Clock::duration FrameStream::paused_total() {
  std::lock_guard lock(mutex_);
  return paused_total_;
}

ShowAction FrameStream::TakeAction() {
  std::lock_guard lock(mutex_);
  // Each action is handed out once and then cleared.
  return std::exchange(action_, ShowAction::kNone);
}

bool FrameStream::cancelled() const {
  std::lock_guard lock(const_cast<std::mutex&>(mutex_));
  return cancelled_;
}

std::optional<std::string> FrameStream::Pop(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // Returns early when a part arrives, the worker finishes, or the stream is cancelled. Nothing
  // means no part yet, or none left.
  changed_.wait_for(lock, wait, [&] { return !parts_.empty() || finished_ || cancelled_; });
  if (parts_.empty()) return std::nullopt;
  std::string part = std::move(parts_.front());
  parts_.pop_front();
  // Wakes a Push that is waiting for room.
  changed_.notify_all();
  return part;
}

bool FrameStream::done() {
  std::lock_guard lock(mutex_);
  // Done only when the worker has ended or been cancelled and every queued part has been taken.
  return (finished_ || cancelled_) && parts_.empty();
}

void FrameStream::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  // Clearing the queue frees any Push waiter, which then sees cancelled_ and gives up.
  parts_.clear();
  changed_.notify_all();
}

void FrameStream::Act(ShowAction action) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  // A pause while already paused is ignored, so paused_since_ keeps the first moment.
  if (action == ShowAction::kPause && !paused_) {
    paused_ = true;
    paused_since_ = now;
  } else if (action != ShowAction::kPause && paused_) {
    // Any other action plays on.
    paused_ = false;
    // The span just paused is added, so later WaitUntil deadlines move past it.
    paused_total_ += now - paused_since_;
  }
  // Only next and previous are stored for TakeAction; other actions just unpause.
  if (action == ShowAction::kNext || action == ShowAction::kPrevious) action_ = action;
  changed_.notify_all();
}

bool FrameStream::paused() {
  std::lock_guard lock(mutex_);
  return paused_;
}

Previews::~Previews() {
  // The workers use the pictures kept here: they end before those go.
  EndStreams();
  // The list is taken under the lock and the workers are joined after it is released; expired
  // streams are skipped.
  std::vector<std::weak_ptr<FrameStream>> started;
  {
    std::lock_guard lock(mutex_);
    started.swap(started_);
  }
  for (const auto& weak : started)
    if (const auto stream = weak.lock()) stream->Finish();
}

std::shared_ptr<FrameStream> Previews::NewStream() {
  auto fresh = std::make_shared<FrameStream>();
  std::shared_ptr<FrameStream> old;
  {
    std::lock_guard lock(mutex_);
    // The new stream becomes current, and expired entries are pruned so the list does not grow
    // with every preview. The old stream is cancelled outside the lock.
    old = std::exchange(stream_, fresh);
    std::erase_if(started_, [](const std::weak_ptr<FrameStream>& w) { return w.expired(); });
    started_.push_back(fresh);
  }
  if (old) old->Cancel();
  return fresh;
}

std::shared_ptr<FrameStream> Previews::current() {
  std::lock_guard lock(mutex_);
  return stream_;
}

void Previews::EndStreams() {
  std::shared_ptr<FrameStream> old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(stream_, nullptr);
  }
  if (old) old->Cancel();
}

int32_t Previews::PickEffect(const std::string& effects) {
  std::lock_guard lock(mutex_);
  // random_ is shared between callers, so picks go one at a time under the mutex.
  return RandomEffect(effects, random_);
}

void PlayEffectStream(FrameStream& stream, const Bitmap32& from, const Bitmap32& to, int32_t effect, int32_t steps) {
  const auto start = Clock::now();
  // Frame i is due at start plus i times kSlideshowFrameDelay milliseconds.
  const auto frame = std::chrono::milliseconds(kSlideshowFrameDelay);
  // A frame left out for falling behind, sent at the end when it was the last.
  Bitmap32 pending;
  int64_t pending_index = -1;
  const auto send = [&](int64_t index, const Bitmap32& picture) {
    return stream.Push(FramePart(picture, {{"X-Frame", std::to_string(index)}, {"X-Effect", std::to_string(effect)}}));
  };
  author::PlayEffectOffscreen(from, to, effect, steps, [&](int64_t index, const Bitmap32& picture) {
    if (stream.cancelled()) return;
    const auto due = start + frame * index;
    // A frame more than one frame late is kept aside instead of sent. With a 20 ms delay, frame 5
    // is due at 100 ms, and if reached at 130 ms it is kept aside. Frame 0 is never kept aside.
    if (index > 0 && Clock::now() > due + frame) {
      pending = picture;
      pending_index = index;
      return;
    }
    // Sending a frame makes any earlier skipped frame moot.
    pending_index = -1;
    if (stream.WaitUntil(due)) send(index, picture);
  });
  // Set only when the final frame was the one skipped, so the page still ends on the transition's
  // last picture.
  if (pending_index >= 0 && !stream.cancelled()) send(pending_index, pending);
}

namespace {

// The show's screen saver: the items from the first one asked for, each
// picture as pack stores it, nothing compressed (it is read once, at once).
fs::path PackShow(PayloadSpec contents, PictureStore& pictures, const ShowStreamOptions& options) {
  // A first_item of 0, or one past the end, leaves the order unchanged.
  if (options.first_item > 0 && options.first_item < contents.images.size()) {
    std::rotate(contents.images.begin(), contents.images.begin() + static_cast<ptrdiff_t>(options.first_item),
                contents.images.end());
    // The intro item belongs to the show's start, which this is not.
    contents.header.intro_item = false;
  }
  contents.music.clear();  // the page plays the music
  contents.preview.reset();
  contents.banner.reset();
  for (auto& m : contents.images) m.data.deflate_level = 0;
  for (auto& m : contents.masks) m.data.deflate_level = 0;
  if (contents.background) contents.background->deflate_level = 0;
  const fs::path program = options.folder / "program";
  std::ofstream(program, std::ios::binary).put('\0');
  const fs::path saver = options.folder / "show.scr";
  WritePayload(program, saver, contents, {}, [&](const ItemData& data, std::string& ext) -> std::optional<ItemData> {
    // Items with no file, and videos, stay as given. Others take the store's bytes and extension,
    // uncompressed.
    if (data.file.empty() || IsVideoExtension(ext)) return std::nullopt;
    PictureStore::Stored stored = pictures.Get(data.file, ext);
    ItemData ready = ItemData::FromBytes(*stored.bytes, data.label);
    ready.deflate_level = 0;
    ext = stored.ext;
    return ready;
  });
  return saver;
}

}  // namespace

void PlayShowStream(FrameStream& stream, PayloadSpec contents, PictureStore& pictures,
                    const ShowStreamOptions& options) {
  const size_t count = contents.images.size();
  if (count == 0) throw StudioError(422, "The show has no items to play.");
  // A first item out of range falls back to item 0.
  const size_t first = options.first_item < count ? options.first_item : 0;
  // Tells the page that packing has begun; a cancelled stream stops here.
  if (!stream.Push(JsonPart({{"state", Json("preparing")}}))) return;
  ShowStreamOptions packing = options;
  packing.first_item = first;
  const fs::path saver = PackShow(std::move(contents), pictures, packing);

  OffscreenOptions run;
  run.saver = saver;
  run.width = options.size.width;
  run.height = options.size.height;
  run.seed = 1;
  const auto interval = static_cast<uint32_t>(options.interval.count());
  std::vector<uint32_t> samples;
  // longest counts minutes. Taking interval in milliseconds, 2 minutes gives 120000 ms, and a 40
  // ms interval gives 3001 sample times from 0 to 120000.
  const uint32_t longest = static_cast<uint32_t>(options.longest.count()) * 60000u;
  samples.reserve(longest / interval + 1);
  for (uint32_t ms = 0; ms <= longest; ms += interval) samples.push_back(ms);

  // The items shown, in the manifest's numbers, for "previous".
  std::vector<int32_t> shown;
  int32_t item_now = -1;
  const auto manifest_item = [&](int32_t shown_index) {
    // Shown indices count from the rotated first item. With 5 items and first 3, shown 0 is item 3
    // and shown 2 is item 0.
    return shown_index < 0 ? -1 : static_cast<int32_t>((static_cast<size_t>(shown_index) + first) % count);
  };
  run.steer = [&](int32_t shown_index) {
    OffscreenSteer steer;
    if (stream.cancelled()) {
      steer.action = OffscreenSteer::Action::kStop;
      return steer;
    }
    item_now = manifest_item(shown_index);
    // Each newly shown index is recorded once, even though steer is called many times for it.
    if (shown_index >= 0 && (shown.empty() || shown.back() != shown_index)) shown.push_back(shown_index);
    switch (stream.TakeAction()) {
      case ShowAction::kNext:
        steer.action = OffscreenSteer::Action::kNext;
        break;
      case ShowAction::kPrevious:
        steer.action = OffscreenSteer::Action::kShow;
        // Previous drops the current index and shows the one before it. That one is popped too,
        // since showing it records it again. With one index recorded, it shows that one again;
        // with none, it shows 0.
        if (shown.size() >= 2) shown.pop_back();
        steer.item = shown.empty() ? 0 : shown.back();
        if (!shown.empty()) shown.pop_back();  // shown again, it is pushed again
        break;
      default:
        break;
    }
    return steer;
  };

  const auto start = Clock::now();
  Bitmap32 last;
  int32_t last_item = -2;
  PlayOffscreen(run, samples, [&](uint32_t ms, const Bitmap32& picture) {
    if (stream.cancelled()) return;
    // Sample times are paced from start and shifted by pauses; a cancel returns here, and a next
    // or previous cuts the wait short.
    if (!stream.WaitUntil(start + std::chrono::milliseconds(ms), true)) return;
    // Sent when it changed, or when the item it belongs to did (a
    // transition's last frame is the next item's picture).
    if (picture == last && item_now == last_item) return;
    last = picture;
    last_item = item_now;
    stream.Push(FramePart(picture, {{"X-Time", std::to_string(ms)}, {"X-Item", std::to_string(item_now)}}));
  });
}

}  // namespace lf::studio
