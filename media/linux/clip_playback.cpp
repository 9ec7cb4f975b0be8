#include "media/linux/clip_playback.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <utility>

#include "media/media_device.h"

namespace lf {

namespace {
// Largest step between two pictures' time stamps taken as it stands.
constexpr double kMaxStampJump = 5.0;
}  // namespace

double ClipTimeLimit(double declared_seconds) {
  // A tenth and a second to spare: the length in a header is only close.
  if (declared_seconds > 0) return std::min(declared_seconds * 1.1 + 1.0, kLongestClipSeconds);
  return kLongestClipSeconds;
}

ClipPlayback::ClipPlayback(std::unique_ptr<ClipDecoder> decoder)
    : decoder_(std::move(decoder)), width_(decoder_->width()), height_(decoder_->height()) {}

ClipPlayback::~ClipPlayback() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ClipPlayback::SetFrameSize(int32_t width, int32_t height) {
  std::lock_guard lock(mutex_);
  frame_width_ = width;
  frame_height_ = height;
}

void ClipPlayback::Start(FrameFn on_frame, EndFn on_end) {
  if (worker_.joinable()) return;
  on_frame_ = std::move(on_frame);
  on_end_ = std::move(on_end);
  if (decoder_->has_sound()) {
    try {
      sound_ = std::make_unique<ClipSound>();
      decoder_->SetSoundSink([sound = sound_.get()](const int16_t* samples, int frames, double seconds) {
        sound->Queue(samples, frames, seconds);
      });
    } catch (const MediaError&) {
      // No sound device: the pictures play all the same.
    }
  }
  worker_ = std::thread([this] { Run(); });
}

void ClipPlayback::FrameDone() {
  {
    std::lock_guard lock(mutex_);
    --in_flight_;
  }
  wake_.notify_all();
}

bool ClipPlayback::WaitUntil(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_until(lock, until, [this] { return stop_; });
}

void ClipPlayback::Run() {
  std::exception_ptr error;
  try {
    if (!PlayFrames()) return;
  } catch (const std::bad_alloc&) {
    error = std::current_exception();
  } catch (const std::exception&) {
    // A picture that cannot be made (a size beyond the bitmap limits) ends
    // the clip as damaged data does.
  }
  on_end_(error);
}

bool ClipPlayback::PlayFrames() {
  using Clock = std::chrono::steady_clock;
  if (sound_) sound_->Start();
  const auto at = [start = Clock::now()](double seconds) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  // Where the clip's clock stands against its time stamps; moved when a
  // stamp jumps too far, so that damaged stamps cannot stall the clip.
  double offset = 0;
  double last = 0;
  // However many pictures a file holds, the clip ends after its length.
  const double limit = ClipTimeLimit(decoder_->declared_seconds());
  for (;;) {
    int32_t w = 0;
    int32_t h = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || in_flight_ < kFramesInFlight; });
      if (stop_) return false;
      const bool own_size = frame_width_ <= 0 || frame_height_ <= 0;
      w = own_size ? width_ : frame_width_;
      h = own_size ? height_ : frame_height_;
    }
    auto frame = std::make_shared<Bitmap32>(w, h);
    double stamp = 0;
    if (!decoder_->Next(*frame, stamp)) break;
    double seconds = stamp + offset;
    if (seconds > last + kMaxStampJump || seconds < last - kMaxStampJump) {
      offset = last + decoder_->frame_seconds() - stamp;
      seconds = last + decoder_->frame_seconds();
    }
    if (seconds > limit) return WaitUntil(at(limit));
    last = seconds;
    if (!WaitUntil(at(seconds))) return false;
    {
      std::lock_guard lock(mutex_);
      ++in_flight_;
    }
    on_frame_(std::move(frame));
  }
  // The last picture shows for its own time before the clip ends.
  return WaitUntil(at(std::min(last + decoder_->frame_seconds(), limit)));
}

}  // namespace lf
