/*
 * Drives the player's transition engine and item composer off screen: PlayEffectOffscreen runs an
 * effect on a headless target and hands each presented frame to a sink, while EvenPicks,
 * SampleTimes and ContactSheet choose and lay out frames and PictureOfSize and RenderSaverItem
 * supply pictures.
 */
#include "author/render.h"

#include <algorithm>
#include <stdexcept>

#include "author/png_read.h"
#include "base/clock.h"
#include "base/random.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "slideshow/caption_text.h"
#include "slideshow/compose_item.h"
#include "slideshow/placement.h"
#include "trans/engine.h"

namespace lf::author {

// The fake clock starts at the same tick every time, and the engine seeds
// the generator from it, so a second play repeats the first.
EffectPlay PlayEffectOffscreen(const Bitmap32& old_picture, const Bitmap32& new_picture, int32_t effect,
                               int32_t steps, const EffectPictureSink& sink) {
  EffectPlay result;
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  FakeClock clock(1);
  Random random(1);
  HeadlessTarget target(new_picture.width(), new_picture.height());
  target.picture() = old_picture;
  // The old picture is handed out first as picture 0; later pictures come from the frame hook,
  // counting only effect presents as effect frames.
  sink(result.pictures++, target.picture());
  target.SetFrameHook([&](const PresentInfo& info, const Bitmap32& picture) {
    if (info.kind == PresentKind::kEffect) ++result.effect_frames;
    sink(result.pictures++, picture);
  });
  bool terminated = false;
  {
    TransitionEngine engine(gui, clock, random);
    engine.StartTransition(target, new_picture, effect, 0, steps, true, [&](const TTransThread& sender) {
      result.effect_run = sender.effect();
      terminated = true;
    });
    // With effect 0 the loop is not pumped; the engine is destroyed at the end of this block,
    // before FinishFrames is called.
    if (effect != 0) gui.PumpUntil([&] { return terminated; });
  }
  target.FinishFrames();
  return result;
}

std::vector<int64_t> EvenPicks(int64_t total, int64_t wanted) {
  wanted = std::min(wanted, total);
  std::vector<int64_t> picks;
  for (int64_t i = 0; i < wanted; ++i) {
    // Rounded to nearest: total 10 and wanted 4 give 0, 3, 6, 9; wanted 1 gives only the last
    // index, and wanted 0 nothing.
    picks.push_back(wanted == 1 ? total - 1 : (i * (total - 1) + (wanted - 1) / 2) / (wanted - 1));
  }
  return picks;
}

std::vector<uint32_t> SampleTimes(int64_t duration_ms, int64_t count) {
  std::vector<uint32_t> times;
  for (int64_t i = 0; i < count; ++i) {
    // Duration 1000 and count 3 give 0, 500, 1000; integer division rounds down.
    times.push_back(static_cast<uint32_t>(count == 1 ? duration_ms : i * duration_ms / (count - 1)));
  }
  return times;
}

Bitmap32 ContactSheet(const std::vector<Bitmap32>& frames, int32_t columns) {
  // frames must not be empty and columns must be at least 1; every cell has the first frame's
  // size. Example: five 100 x 80 frames in 3 columns give 2 rows and a 332 x 184 sheet.
  constexpr int32_t kGap = 8;
  const int32_t w = frames.front().width(), h = frames.front().height();
  const auto count = static_cast<int32_t>(frames.size());
  const int32_t cols = std::min(columns, count);
  const int32_t rows = (count + cols - 1) / cols;
  const int64_t sheet_w = int64_t{cols} * (w + kGap) + kGap;
  const int64_t sheet_h = int64_t{rows} * (h + kGap) + kGap;
  if (sheet_w > kMaxBitmapSide || sheet_h > kMaxBitmapSide || sheet_w * sheet_h > kMaxBitmapPixels) {
    throw std::invalid_argument("the contact sheet would be too large: use a smaller --size or fewer frames");
  }
  Bitmap32 sheet(static_cast<int32_t>(sheet_w), static_cast<int32_t>(sheet_h));
  sheet.Fill(Argb(255, 32, 32, 32));
  for (int32_t i = 0; i < count; ++i) {
    sheet.CopyRect(frames[static_cast<size_t>(i)], frames[static_cast<size_t>(i)].bounds(),
                   kGap + (i % cols) * (w + kGap), kGap + (i / cols) * (h + kGap));
  }
  return sheet;
}

Bitmap32 PictureOfSize(const std::optional<std::filesystem::path>& file, int32_t width, int32_t height,
                       Bitmap32 (*generate)(int32_t, int32_t)) {
  if (!file) return generate(width, height);
  const Bitmap32 read = ReadPng(*file);
  Bitmap32 sized(width, height);
  // Nearest-pixel stretch to exactly width x height, ignoring the file's aspect.
  StretchNearest(sized, sized.bounds(), read, read.bounds());
  return sized;
}

RenderedItem RenderSaverItem(const std::filesystem::path& saver, size_t index, int32_t width, int32_t height,
                             uint32_t seed) {
  const Payload payload = ReadPayloadFile(saver);
  TempFolder temp;
  RendererCaptionText text;
  Random random(seed);
  ComposeOptions compose;
  compose.width = width;
  compose.height = height;
  RenderedItem rendered;
  rendered.frame = ComposePayloadItem(saver, payload, index, compose, temp, text, random);
  const MediaItem& item = payload.images[index];
  // The reported size mode combines the item's own mode with the payload header's stretch setting,
  // and masked is true for any non-negative mask index.
  rendered.size_mode = EffectiveSizeMode(item.item_size_mode, payload.header.stretch);
  rendered.masked = item.mask_index >= 0;
  rendered.ext = item.ext;
  return rendered;
}

}  // namespace lf::author
