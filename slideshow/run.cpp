#include "slideshow/run.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "payload/byte_source.h"
#include "slideshow/caption_text.h"
#include "slideshow/compose_item.h"
#include "slideshow/placement.h"
#include "trans/catalogue.h"
#include "trans/speed_table.h"

namespace lf {

Slideshow::Slideshow(SlideshowHost& host, const SlideshowSetup& setup, GuiThread& gui, Clock& clock,
                     Random& random)
    : host_(host),
      setup_(setup),
      random_(random),
      scheduler_(setup.payload != nullptr ? static_cast<int32_t>(setup.payload->images.size()) : 0,
                 setup.payload != nullptr ? setup.payload->header.display_order : 0,
                 setup.payload != nullptr && setup.payload->header.intro_item, random),
      cache_(setup.cache_budget) {
  if (setup_.payload == nullptr || setup_.background == nullptr || setup_.main_display == nullptr) {
    throw std::invalid_argument("a slideshow needs a payload, a background and a display");
  }
  if (setup_.text == nullptr) {
    own_text_ = std::make_unique<RendererCaptionText>();
    setup_.text = own_text_.get();
  }
  preparer_ = std::make_unique<Preparer>(
      cache_, [this](int32_t index, const CancelToken& cancel) { return PrepareOne(index, cancel); },
      setup_.preparation);
  engine_ = std::make_unique<TransitionEngine>(gui, clock, random);
}

Slideshow::~Slideshow() {
  engine_->Shutdown();
  engine_.reset();
  preparer_.reset();
}

std::string& Slideshow::effect_text() { return setup_.payload->extra[ExtraString::kEffect]; }
const std::string& Slideshow::effect_string() const { return setup_.payload->extra[ExtraString::kEffect]; }

int32_t Slideshow::ItemCount() const { return scheduler_.item_count(); }

// Runs on the preparation worker and on the GUI thread, possibly both at
// once: each call reads through a file handle of its own.
std::shared_ptr<const PreparedPicture> Slideshow::PrepareOne(int32_t index, const CancelToken& cancel) {
  const Payload& payload = *setup_.payload;
  if (index < 0 || static_cast<size_t>(index) >= payload.images.size()) {
    throw std::out_of_range("no such item");
  }
  PrepareSettings settings;
  settings.frame_width = setup_.frame_width;
  settings.frame_height = setup_.frame_height;
  settings.stretch = payload.header.stretch;
  settings.full_size = setup_.full_size_pictures;
  settings.cancel = &cancel;
  FileSource program(setup_.program);
  return PrepareItem(program, payload, static_cast<size_t>(index), settings);
}

void Slideshow::Start() {
  PayloadHeader& header = setup_.payload->header;
  scheduler_.ChooseFirst(effect_text());
  const bool desktop_start = header.desktop_start;
  if (desktop_start) skip_transition_ = true;
  LoadImage(scheduler_.current_image(), desktop_start);
  // From the desktop, the first tick shows the item the desktop frame was
  // made for.
  if (!desktop_start) scheduler_.ChooseNextCounter(effect_text());
  RequestPreparation(scheduler_.current_image());

  if (ItemCount() == 0 || video_playing_) {
    host_.EnableTimer(false);
  } else {
    host_.SetTimerInterval(desktop_start ? 1 : DisplayInterval(header.seconds, setup_.payload->images, shown_index_));
    host_.EnableTimer(true);
  }
  header.desktop_start = false;
}

void Slideshow::Stop() {
  // The preparation winds down while the transition ends.
  if (preparer_) preparer_->Abandon();
  engine_->Shutdown();
  preparer_.reset();
}

void Slideshow::TimerTimer() {
  if (engine_->stop_transition()) {
    host_.FinishScreenSaver();
    return;
  }
  if (!preparer_) return;
  host_.EnableTimer(false);
  LoadImage(scheduler_.current_image(), false);
  scheduler_.ChooseNextCounter(effect_text());
  RequestPreparation(scheduler_.current_image());
  host_.SetTimerInterval(DisplayInterval(setup_.payload->header.seconds, setup_.payload->images, shown_index_));
  if (TimerStaysOn(ItemCount(), video_playing_, engine_->transition_running())) host_.EnableTimer(true);
}

void Slideshow::RequestPreparation(int32_t index) {
  if (!preparer_ || index < 0 || index >= ItemCount()) return;
  // Clips are never cached: the player reads them from their file.
  if (IsVideoExtension(setup_.payload->images[static_cast<size_t>(index)].ext)) return;
  preparer_->Request(index);
}

void Slideshow::ClipEnded() {
  host_.SetTimerInterval(1);
  host_.EnableTimer(true);
  video_playing_ = false;
}

void Slideshow::RestartTimer() {
  ++transitions_ended_;
  host_.EnableTimer(true);
  if (engine_->stop_transition()) host_.FinishScreenSaver();
}

void Slideshow::RefreshBackground() {
  PayloadHeader& header = setup_.payload->header;
  ChooseRandomBackground(header, random_);
  *setup_.background = BuildBackground(setup_.frame_width, setup_.frame_height, header, setup_.background_picture);
}

// The video branch of LoadImage: inside its guard, `frame` holding the
// desktop capture or nothing.
void Slideshow::LoadClip(int32_t index, const MediaItem& item, Bitmap32 frame) {
  if (setup_.clips == nullptr) throw DecodeError("no player for video clips");
  setup_.clips->LoadClip(index);
  if (frame.empty()) frame = *setup_.background;
  const Rect whole = frame.bounds();
  const PresentInfo info{PresentSource::kNew, PresentKind::kImmediate, whole, whole, 0};
  setup_.main_display->Present(frame, info);
  if (setup_.second_display != nullptr) setup_.second_display->Present(frame, info);
  PayloadHeader& header = setup_.payload->header;
  setup_.clips->PlayClip(index, EffectiveSizeMode(item.item_size_mode, header.stretch));
  host_.EnableTimer(false);
  video_playing_ = true;
  caption_index_ = -1;
  shown_index_ = index;
  header.desktop_start = false;
  skip_transition_ = false;
}

void Slideshow::LoadImage(int32_t index, bool from_desktop) {
  if (!preparer_) return;
  const Payload& payload = *setup_.payload;
  if (payload.header.background_per_item) RefreshBackground();

  // One guard for the whole load: a picture that fails is dropped silently
  // and the screen keeps what it shows.
  try {
    Bitmap32 frame;
    PresentTarget* target = setup_.main_display;
    if (from_desktop) {
      frame = *setup_.background;
      host_.CaptureDesktop(frame);
    }
    if (index < 0 || static_cast<size_t>(index) >= payload.images.size()) throw std::out_of_range("no such item");
    const MediaItem& item = payload.images[static_cast<size_t>(index)];
    if (IsVideoExtension(item.ext)) {
      LoadClip(index, item, std::move(frame));
      return;
    }

    if (!from_desktop) {
      const std::shared_ptr<const PreparedPicture> prepared = preparer_->Take(index);
      const Bitmap32* mask = prepared->mask ? &*prepared->mask : nullptr;
      frame = engine_->SpareBitmap();
      ComposeFrameInto(frame, *setup_.background, prepared->picture, item, payload.header.stretch, mask,
                       TextExtent{setup_.frame_width, setup_.frame_height}, *setup_.text, random_);
      caption_index_ = index;
      shown_index_ = index;
      main_monitor_next_ = setup_.second_display != nullptr ? !main_monitor_next_ : true;
      if (!main_monitor_next_) target = setup_.second_display;
    }

    if (skip_transition_) {
      const Rect whole = frame.bounds();
      const PresentInfo info{PresentSource::kNew, PresentKind::kImmediate, whole, whole, 0};
      setup_.main_display->Present(frame, info);
      if (setup_.second_display != nullptr) setup_.second_display->Present(frame, info);
    } else {
      const int32_t steps = SpeedTableSteps(setup_.frame_width, payload.header.effect_speed);
      const int32_t effect = RandomEffect(effect_text(), random_);
      engine_->StartTransition(*target, std::move(frame), effect, kSlideshowFrameDelay, steps, false,
                               [this](const TTransThread&) { RestartTimer(); });
      // Every effect but 0 has a worker, whose end RestartTimer handles.
      if (effect != 0) ++transitions_started_;
    }
    skip_transition_ = false;
  } catch (...) {
    ++failed_loads_;
  }
}

}  // namespace lf
