/*
 * Drives a full-screen slideshow over one or more monitors. Start and each timer tick take the
 * scheduler's item. LoadImage composes it into per-monitor frames and either presents them at once
 * or hands one frame to the transition engine. RequestPreparation asks the Preparer to ready the
 * following item ahead. Prepared pictures are keyed by item index and size slot, so monitors of
 * equal size share a cache entry, and the preparer and engine are torn down first because their
 * threads call back into this object.
 */
#include "slideshow/run.h"

#include <climits>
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
      cache_(setup.cache_budget),
      rotation_(1 + setup.other_displays.size()) {
  // Checked in the body, after the scheduler was built; its initializer already tolerated a null
  // payload.
  if (setup_.payload == nullptr || setup_.background == nullptr || setup_.main_display == nullptr) {
    throw std::invalid_argument("a slideshow needs a payload, a background and a display");
  }
  // The primary monitor is always screen 0 and uses the setup's background; each other monitor
  // gets one built at its own size.
  screens_.push_back(Screen{setup_.main_display, setup_.frame_width, setup_.frame_height, setup_.main_dpi, 0, {}});
  for (const SlideshowDisplay& d : setup_.other_displays) {
    if (d.target == nullptr) throw std::invalid_argument("a monitor without a display");
    Screen s{d.target, d.width, d.height, d.dpi, 0, {}};
    s.own_background = BuildBackground(d.width, d.height, setup_.payload->header, setup_.background_picture);
    screens_.push_back(std::move(s));
  }
  // A new size takes the next slot; a size seen before shares its slot.
  size_slots_ = 0;
  // Example: sizes 1920x1080, 1280x1024, 1920x1080 give slots 0, 1, 0 and size_slots_ = 2. The
  // inner search stops at i at the latest, since a screen matches itself.
  for (size_t i = 0; i < screens_.size(); ++i) {
    size_t same = 0;
    while (screens_[same].width != screens_[i].width || screens_[same].height != screens_[i].height) ++same;
    screens_[i].size_slot = same == i ? size_slots_++ : screens_[same].size_slot;
  }
  // Built after screens_ and size_slots_ are final, because PrepareOne reads them on the worker
  // thread.
  preparer_ = std::make_unique<Preparer>(
      cache_, [this](int32_t key, const CancelToken& cancel) { return PrepareOne(key, cancel); },
      setup_.preparation);
  engine_ = std::make_unique<TransitionEngine>(gui, clock, random);
}

Slideshow::~Slideshow() {
  // The engine goes first, then the preparer, while the members their threads use are still alive;
  // after Stop, preparer_ is already null.
  engine_->Shutdown();
  engine_.reset();
  preparer_.reset();
}

std::string& Slideshow::effect_text() { return setup_.payload->extra[ExtraString::kEffect]; }
const std::string& Slideshow::effect_string() const { return setup_.payload->extra[ExtraString::kEffect]; }

int32_t Slideshow::ItemCount() const { return scheduler_.item_count(); }

Bitmap32& Slideshow::BackgroundOf(size_t screen) {
  // Screen 0 refers to the setup's bitmap, so assigning through it replaces the caller's
  // background in place.
  return screen == 0 ? *setup_.background : screens_[screen].own_background;
}

CaptionTextEngine& Slideshow::TextFor(const Screen& screen) {
  // A shared engine from the setup wins; otherwise one renderer per distinct DPI is made on first
  // use, so two 96-DPI monitors share one.
  if (setup_.text != nullptr) return *setup_.text;
  for (const auto& [dpi, engine] : own_text_) {
    if (dpi == screen.dpi) return *engine;
  }
  auto engine = std::make_unique<RendererCaptionText>(MakeSystemFontSource(), screen.dpi);
  own_text_.emplace_back(screen.dpi, std::move(engine));
  return *own_text_.back().second;
}

int32_t Slideshow::PictureKey(int32_t index, size_t screen) const {
  // Computed in 64 bits to catch overflow: with 2 slots, item 5 on slot 1 gives key 11.
  const int64_t key = int64_t{index} * static_cast<int64_t>(size_slots_) +
                      static_cast<int64_t>(screens_[screen].size_slot);
  if (index < 0 || key > INT32_MAX) throw std::out_of_range("no such item");
  return static_cast<int32_t>(key);
}

// Runs on the preparation worker and on the GUI thread, possibly both at
// once: each call reads through a file handle of its own.
std::shared_ptr<const PreparedPicture> Slideshow::PrepareOne(int32_t key, const CancelToken& cancel) {
  const Payload& payload = *setup_.payload;
  // Reverses PictureKey: key 11 with 2 slots gives index 5 and slot 1.
  const int32_t index = key / static_cast<int32_t>(size_slots_);
  const size_t slot = static_cast<size_t>(key) % size_slots_;
  if (index < 0 || static_cast<size_t>(index) >= payload.images.size()) {
    throw std::out_of_range("no such item");
  }
  const Screen* screen = &screens_.front();
  while (screen->size_slot != slot) ++screen;
  PrepareSettings settings;
  settings.frame_width = screen->width;
  settings.frame_height = screen->height;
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
  // From the desktop, LoadImage composes nothing and presents the captures on every monitor; the
  // item itself comes on the first tick, 1 ms later.
  LoadImage(scheduler_.current_image(), desktop_start);
  // From the desktop, the first tick shows the item the desktop frame was
  // made for.
  if (!desktop_start) scheduler_.ChooseNextCounter(effect_text());
  // Requested after the choice above, so the worker prepares what the first tick will show.
  RequestPreparation(scheduler_.current_image());

  // A clip started by LoadImage keeps the timer off until ClipEnded.
  if (ItemCount() == 0 || video_playing_) {
    host_.EnableTimer(false);
  } else {
    host_.SetTimerInterval(desktop_start ? 1 : DisplayInterval(header.seconds, setup_.payload->images, shown_index_));
    host_.EnableTimer(true);
  }
  // Cleared only after the interval above was chosen from it.
  header.desktop_start = false;
}

void Slideshow::Stop() {
  // The ended transition's completion, run while the engine waits for it,
  // would otherwise read the stop as an exit and end the whole run.
  stopped_ = true;
  // The preparation winds down while the transition ends.
  if (preparer_) preparer_->Abandon();
  // Shutdown may run the ended transition's completion, which now sees stopped_; destroying the
  // preparer afterwards joins its worker.
  engine_->Shutdown();
  preparer_.reset();
}

void Slideshow::TimerTimer() {
  if (stopped_) return;
  // When the engine reports stop_transition, the tick finishes the run instead of loading.
  if (engine_->stop_transition()) {
    host_.FinishScreenSaver();
    return;
  }
  if (!preparer_) return;
  // Off during the load; when TimerStaysOn says no, RestartTimer or ClipEnded switches it back on
  // later.
  host_.EnableTimer(false);
  // The item chosen on the previous step is shown, then the next is chosen and requested, so its
  // preparation overlaps this item's display time.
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
  // rotation_ has already advanced past the monitor just used, so this targets the monitor
  // LoadImage will use next.
  preparer_->Request(PictureKey(index, rotation_.next()));
}

void Slideshow::ClipEnded() {
  // A 1 ms interval brings the next step almost at once.
  host_.SetTimerInterval(1);
  host_.EnableTimer(true);
  video_playing_ = false;
}

void Slideshow::RestartTimer() {
  // Counted before the stopped_ check, so completions after Stop are counted too.
  ++transitions_ended_;
  if (stopped_) return;
  host_.EnableTimer(true);
  if (engine_->stop_transition()) host_.FinishScreenSaver();
}

void Slideshow::RefreshBackground() {
  PayloadHeader& header = setup_.payload->header;
  ChooseRandomBackground(header, random_);
  for (size_t i = 0; i < screens_.size(); ++i) {
    BackgroundOf(i) = BuildBackground(screens_[i].width, screens_[i].height, header, setup_.background_picture);
  }
}

void Slideshow::ComposeFor(size_t screen, int32_t index, Bitmap32& frame) {
  const Payload& payload = *setup_.payload;
  const MediaItem& item = payload.images[static_cast<size_t>(index)];
  const Screen& s = screens_[screen];
  // Take may wait for the worker or prepare the item here; its exceptions reach LoadImage's guard.
  const std::shared_ptr<const PreparedPicture> prepared = preparer_->Take(PictureKey(index, screen));
  const Bitmap32* mask = prepared->mask ? &*prepared->mask : nullptr;
  ComposeFrameInto(frame, BackgroundOf(screen), prepared->picture, item, payload.header.stretch, mask,
                   TextExtent{s.width, s.height}, TextFor(s), random_);
}

// Each monitor's frame on its monitor at once; an empty frame leaves its
// monitor as it is.
void Slideshow::PresentEverywhere(std::vector<Bitmap32>& frames) {
  for (size_t i = 0; i < screens_.size(); ++i) {
    if (frames[i].empty()) continue;
    const Rect whole = frames[i].bounds();
    screens_[i].target->Present(frames[i], PresentInfo{PresentSource::kNew, PresentKind::kImmediate, whole, whole, 0});
  }
}

// The video branch of LoadImage: inside its guard, `frames` holding the
// desktop captures or nothing.
void Slideshow::LoadClip(int32_t index, const MediaItem& item, std::vector<Bitmap32> frames) {
  // Thrown inside LoadImage's guard, so a missing player counts as a failed load and nothing is
  // presented.
  if (setup_.clips == nullptr) throw DecodeError("no player for video clips");
  setup_.clips->LoadClip(index);
  for (size_t i = 0; i < screens_.size(); ++i) {
    if (frames[i].empty()) frames[i] = BackgroundOf(i);
  }
  PresentEverywhere(frames);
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
  // Rebuilt before composing, so the new item lies over the new background.
  if (payload.header.background_per_item) RefreshBackground();

  // One guard for the whole load: a picture that fails is dropped silently
  // and the screens keep what they show.
  try {
    // One frame per monitor; with a transition only the receiving
    // monitor's is composed.
    std::vector<Bitmap32> frames(screens_.size());
    if (from_desktop) {
      for (size_t i = 0; i < screens_.size(); ++i) {
        // The background goes in first; with the base host method, monitors other than 0 keep just
        // that.
        frames[i] = BackgroundOf(i);
        host_.CaptureMonitorDesktop(i, frames[i]);
      }
    }
    // Checked after the captures but inside the guard, so a bad index only counts as a failed
    // load.
    if (index < 0 || static_cast<size_t>(index) >= payload.images.size()) throw std::out_of_range("no such item");
    const MediaItem& item = payload.images[static_cast<size_t>(index)];
    if (IsVideoExtension(item.ext)) {
      LoadClip(index, item, std::move(frames));
      return;
    }

    // Read here but advanced only after the composing succeeds, so a failed load retries the same
    // monitor.
    const size_t target = rotation_.next();
    if (!from_desktop) {
      frames[target] = engine_->SpareBitmap();
      ComposeFor(target, index, frames[target]);
      // Without a transition every monitor gets the item at its own size; with one, the other
      // frames stay empty and PresentEverywhere is not reached.
      if (skip_transition_) {
        for (size_t i = 0; i < screens_.size(); ++i) {
          if (i != target) ComposeFor(i, index, frames[i]);
        }
      }
      caption_index_ = index;
      shown_index_ = index;
      rotation_.Advance();
    }

    if (skip_transition_) {
      PresentEverywhere(frames);
    } else {
      const int32_t steps = SpeedTableSteps(screens_[target].width, payload.header.effect_speed);
      const int32_t effect = RandomEffect(effect_text(), random_);
      engine_->StartTransition(*screens_[target].target, std::move(frames[target]), effect, setup_.frame_delay,
                               steps, false, [this](const TTransThread&) { RestartTimer(); });
      // Every effect but 0 has a worker, whose end RestartTimer handles.
      if (effect != 0) ++transitions_started_;
    }
    // Reached only on success, so after a failed first load the next load also skips its
    // transition.
    skip_transition_ = false;
  } catch (...) {
    // Any exception, from Take, the clip player or the range check, ends the load here and is
    // counted.
    ++failed_loads_;
  }
}

}  // namespace lf
