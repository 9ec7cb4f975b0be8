#pragma once
// ReadData: the payload of the program's own file turned into the run's
// working state, with the user's stored settings applied and the
// configuration panel filled from the result.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/random.h"
#include "codec/picture.h"
#include "config/panel_state.h"
#include "config/settings_store.h"
#include "gfx/bitmap32.h"
#include "gfx/color.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"

namespace lf {

// The one message of a failed load.
inline constexpr char kReadDataFailureText[] =
    "The screen saver can not run because of one of the following reasons:\r\n\r\n"
    "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error";

struct RunData {
  // The header holds the effective settings (stored ones over the payload's
  // defaults), the strings the effective Effect string; the tables are read
  // only for a full-screen run.
  Payload payload;
  int32_t current_image = 0;
  int32_t current_music = 0;
  // The main window's colour: BackColor1, or the first random colour.
  GdiColor window_color = 0;
  // The gradient with the background picture over it, at the window's size.
  Bitmap32 background_bitmap;
  // The decoded background picture, when the payload has one.
  std::optional<Picture> background_picture;
};

struct ReadDataContext {
  std::filesystem::path program;  // the program file that carries the payload
  SettingsStore* store = nullptr;
  PanelState* panel = nullptr;     // filled from the effective settings
  Random* random = nullptr;        // random colours, gradient and track
  int32_t client_width = 0;        // size of the background bitmap
  int32_t client_height = 0;
  const TempFolder* temp = nullptr;  // where the background picture is extracted
  // The payload's title becomes the application title and window caption.
  std::function<void(const std::string& title)> set_title;
};

// Reads everything a run needs (with `preview_only`, for the configuration
// dialog: header, strings, settings and panel only; no table, no background,
// no random draw). Returns false when the payload is missing or damaged, a
// stored setting has the wrong type, or the background cannot be made; what
// was read so far stays in `run`. A program file that cannot be opened at
// all is not such a failure: it throws SourceError.
bool ReadData(bool preview_only, const ReadDataContext& context, RunData& run);

}  // namespace lf
