/*
 * ReadData reads the payload's header and strings, lays the user's stored settings over them,
 * fills the panel and reports the title. For a full run, ReadRunState then makes the random
 * choices, reads the tables, builds the background bitmap and cuts the music to one random track
 * when asked. Any exception during the load becomes a false return.
 */
#include "show/read_data.h"

#include "base/trace.h"
#include "codec/picture.h"
#include "config/settings.h"
#include "payload/byte_source.h"
#include "payload/extract.h"
#include "slideshow/background.h"
#include "slideshow/gradient.h"

namespace lf {
namespace {

// Three draws, blue first, then green, then red.
GdiColor RandomColor(Random& random) {
  // The draws run blue, green, red and the result packs red into the low byte, so blue 1, green 2,
  // red 3 gives 0x010203; reordering the draws changes the colours a given seed yields.
  const int32_t blue = random.Next(256);
  const int32_t green = random.Next(256);
  const int32_t red = random.Next(256);
  return red | (green << 8) | (blue << 16);
}

void ReadRunState(const ReadDataContext& context, ByteSource& source, RunData& run) {
  PayloadHeader& header = run.payload.header;
  Random& random = *context.random;

  // Set before the random branch, so the window keeps BackColor1 unless random colours replace it
  // with the first drawn one.
  run.window_color = header.back_color1;
  if (header.random_colors) {
    header.back_color1 = RandomColor(random);
    run.window_color = header.back_color1;
    header.back_color2 = RandomColor(random);
  }
  if (header.random_gradient) header.gradient_style = random.Next(8) + 1;

  // The tables; the header read again here is the stored one, so the
  // effective settings above are kept.
  Trace("Reading images");
  Payload tables = ReadPayload(source, ReadScope::kEverything);
  run.payload.images = std::move(tables.images);
  run.current_image = 0;
  run.payload.masks = std::move(tables.masks);

  Trace("Reading background");
  const int32_t width = context.client_width;
  const int32_t height = context.client_height;
  run.background_bitmap.SetSize(width, height);
  FillGradient(run.background_bitmap, GradientCodeForStyle(header.gradient_style), header.back_color1,
               header.back_color2, Rect{0, 0, width, height});
  // Extracting, decoding and drawing may throw; ReadData's catch then returns false, leaving the
  // gradient already drawn.
  if (header.background_size != 0) {
    const auto file = context.temp->ItemFile("SSBG", header.background_ext);
    const ItemLocation where = tables.BackgroundLocation();
    ExtractItem(context.program, file, true, where.position, where.stored_size, where.uncompressed_size);
    Picture picture = LoadPicture(file);
    DrawBackgroundPicture(run.background_bitmap, width, height, picture, header.background_picture_mode);
    run.background_picture = std::move(picture);
  } else {
    run.background_picture.reset();
  }

  Trace("Reading music");
  run.payload.music = std::move(tables.music);
  // With three tracks and r = 2, the third track is copied to slot 0 and the list is cut to that
  // one.
  if (header.play_one_random && header.music_count > 1 && run.payload.music.size() > 1) {
    const int32_t r = random.Next(static_cast<int32_t>(run.payload.music.size()));
    run.payload.music[0] = run.payload.music[static_cast<size_t>(r)];
    run.payload.music.resize(1);
    header.music_count = 1;
  }
  run.current_music = 0;
}

}  // namespace

bool ReadData(bool preview_only, const ReadDataContext& context, RunData& run) {
  // Opened outside the try, so a failure to open the file escapes as an exception instead of
  // returning false.
  FileSource source(context.program);
  try {
    Payload read = ReadPayload(source, ReadScope::kHeaderAndStrings);
    run.payload.layout = read.layout;
    run.payload.header = read.header;
    run.payload.extra = read.extra;
    const std::string title = run.payload.extra[ExtraString::kTitle];

    Settings settings = SettingsOf(run.payload.header, run.payload.extra);
    LoadSettings(*context.store, title, settings);
    if (!preview_only) ApplyRunRules(settings);
    ApplySettings(settings, run.payload.header, run.payload.extra);

    Trace("Changing controls to default values");
    // Absorbs the Fill when no panel was given.
    PanelState scratch_panel;
    (context.panel != nullptr ? *context.panel : scratch_panel).Fill(settings);
    if (context.set_title) context.set_title(title);

    // Preview skips this, so it makes no random draws.
    if (!preview_only) ReadRunState(context, source, run);
    return true;
  } catch (...) {
    // Every failure of the load is reported the same way by the caller.
    return false;
  }
}

}  // namespace lf
