/*
 * Builds screen saver files of single-colour BMP pictures and plays a Slideshow on them off
 * screen. ShowRig writes the saver into a scratch folder and reads its payload back. It then gives
 * the slideshow pointers to its own payload, black background and headless targets, so those
 * members must outlive the slideshow it owns. Tick runs one timer callback. While a transition
 * runs, Tick pumps the queued GUI thread until the host's timer is switched on again or the saver
 * is finished.
 */
#include "slideshow/show_fixture.h"

#include "codec/fixtures.h"

namespace lf::test {

std::filesystem::path WritePlainSaver(const std::filesystem::path& folder, const PayloadSpec& spec) {
  const auto program = folder / "player.exe";
  // A 2000-byte filler program, passed to WritePayload together with the saver path and spec.
  WriteFileBytes(program, std::vector<uint8_t>(2000, 0x90));
  const auto saver = folder / "plain.scr";
  WritePayload(program, saver, spec);
  return saver;
}

std::vector<uint8_t> PlainBmp(int32_t width, int32_t height, Color32 color) {
  Bitmap32 b(width, height);
  // The top byte is forced to 0xFF whatever color carried there, and the bitmap is then encoded as
  // a 24-bit BMP.
  b.Fill(color | 0xFF000000u);
  return WriteBmp(b, BmpSpec(24));
}

PayloadSpec PlainSpec(const std::vector<TestItem>& items) {
  PayloadSpec spec;
  spec.header.seconds = 5;
  spec.header.display_order = 0;
  spec.header.stretch = 0;
  spec.header.effect_speed = 4;
  spec.extra[ExtraString::kTitle] = "Plain";
  for (size_t i = 0; i < items.size(); ++i) {
    const TestItem& item = items[i];
    PayloadSpec::Media m;
    m.record.ext = item.ext;
    m.record.item_seconds = item.item_seconds;
    m.record.item_size_mode = item.size_mode;
    // Bytes given on the item replace the generated BMP. The name is "item" plus the index plus
    // the extension, so the third .bmp item is item2.bmp.
    m.data = ItemData::FromBytes(item.bytes ? *item.bytes : PlainBmp(item.width, item.height, item.color),
                                 "item" + std::to_string(i) + item.ext);
    spec.images.push_back(std::move(m));
  }
  return spec;
}

ShowRig::ShowRig(const PayloadSpec& spec, const Options& options)
    : main_(options.width, options.height, options.recording) {
  saver_ = WritePlainSaver(dir_.path(), spec);
  payload_ = ReadPayloadFile(saver_);
  background_.SetSize(options.width, options.height);
  background_.Fill(0xFF000000);
  std::vector<SlideshowDisplay> others = options.other_monitors;
  for (SlideshowDisplay& d : others) {
    // Each extra monitor gets its own target. unique_ptr keeps each target's address fixed while
    // others_ grows, so d.target stays valid.
    others_.push_back(std::make_unique<HeadlessTarget>(d.width, d.height, options.recording));
    d.target = others_.back().get();
  }

  SlideshowSetup setup;
  setup.program = saver_;
  setup.payload = &payload_;
  setup.background = &background_;
  setup.frame_width = options.width;
  setup.frame_height = options.height;
  setup.main_display = &main_;
  setup.other_displays = others;
  setup.cache_budget = options.cache_budget;
  setup.preparation = options.preparation;
  setup.clips = options.clips;
  show_ = std::make_unique<Slideshow>(host_, setup, gui_, clock_, random_);
}

// The slideshow is destroyed before any of the members it points into.
ShowRig::~ShowRig() { show_.reset(); }

void ShowRig::Start() { show_->Start(); }

void ShowRig::Tick() {
  const int starts = host_.timer_starts;
  const int finishes = host_.finish_calls;
  show_->TimerTimer();
  // A transition's end switches the timer on again (or completes an exit).
  if (show_->engine().transition_running()) {
    // Presents are queued for this thread, so the transition can only end while this loop pumps. A
    // new timer start or a FinishScreenSaver call marks its completion.
    gui_.PumpUntil([&] { return host_.timer_starts != starts || host_.finish_calls != finishes; });
  }
  main_.FinishFrames();
}

Color32 ShowRig::ShownColor() const {
  return main_.picture().GetPixel(main_.picture().width() / 2, main_.picture().height() / 2);
}

}  // namespace lf::test
