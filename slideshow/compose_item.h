#pragma once
// Composing the frame of one item as the player shows it: the background
// (gradient and background picture), the picture sized and placed by its
// size mode and seen through its mask, and its caption.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "base/random.h"
#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "payload/reader.h"
#include "payload/records.h"
#include "payload/temp_folder.h"
#include "slideshow/item_caption.h"

namespace lf {

// An item that cannot be shown as a picture (a video clip, a picture that
// does not decode); the player skips it and keeps the previous frame.
class ComposeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The extensions of video clips, whatever their letter case.
bool IsVideoExtension(std::string_view ext);

// The random background choices of the header, drawn in the player's order:
// with RandomColors colour 1 then colour 2 (each from three bytes: blue,
// green, red); with RandomGradient a style from 1 to 8. They replace the
// header's values.
void ChooseRandomBackground(PayloadHeader& header, Random& random);

// The background bitmap of width × height: the header's gradient, with the
// background picture over it when there is one.
Bitmap32 BuildBackground(int32_t width, int32_t height, const PayloadHeader& header,
                         const Picture* background_picture);

// A decoded picture as the image cache keeps it: its pixels drawn by the
// loader onto a fresh bitmap (transparent parts come out black, every pixel
// opaque), and its size in its file, which placement uses even when the
// pixels were decoded at a reduced scale or made ready for one frame size.
struct CachedPicture {
  Bitmap32 pixels;
  int32_t width = 0;
  int32_t height = 0;
  // The part of the placement rectangle (in its own coordinates) that the
  // pixels cover, for a picture cut to what a frame can show; empty for the
  // whole rectangle.
  Rect part;
};
CachedPicture CachePicture(Picture picture);

// The frame of one picture item: a copy of `background`, the picture placed
// by the item's size mode (or `stretch_setting` when the item's is -1) and
// blended through `mask` when given (stretched over the picture's pixels),
// then the item's caption placed on a screen of `screen` size.
Bitmap32 ComposeFrame(const Bitmap32& background, const CachedPicture& picture, const MediaItem& item,
                      int32_t stretch_setting, const Bitmap32* mask, TextExtent screen,
                      CaptionTextEngine& text, Random& random);
// The same, composed into `frame`, whose storage is reused when large enough.
void ComposeFrameInto(Bitmap32& frame, const Bitmap32& background, const CachedPicture& picture,
                      const MediaItem& item, int32_t stretch_setting, const Bitmap32* mask, TextExtent screen,
                      CaptionTextEngine& text, Random& random);

struct ComposeOptions {
  int32_t width = 1024;
  int32_t height = 768;
  // The primary screen the caption is placed on; the frame's size when zero.
  TextExtent screen{};
};

// Where the pictures of one item's frame come from: a screen saver's
// payload, or an editor's files made ready as pack stores them. Each is
// asked for with the decoding the frame needs, and may throw.
struct ItemFramePictures {
  // The background picture; empty when the screen saver has none.
  std::function<Picture(const DecodeOptions&)> background;
  std::function<CachedPicture(const DecodeOptions&)> picture;
  // The item's mask, asked for only when the item has one; an empty bitmap
  // hides the picture, as in the player.
  std::function<Bitmap32()> mask;
};

// Composes picture item `item` (named `name` in errors) of a screen saver
// with settings `header` as the player shows it on a screen of
// options.width × height, the background built as at the start of a run.
// Throws ComposeError for a picture or background that cannot be loaded.
Bitmap32 ComposeItemFrame(const PayloadHeader& header, const MediaItem& item, const std::string& name,
                          const ItemFramePictures& pictures, const ComposeOptions& options, CaptionTextEngine& text,
                          Random& random);

// Composes item `index` of the screen saver `saver` (its payload already
// read) as the player would show it on a screen of options.width × height,
// the background built as at the start of a run. Items are extracted into
// `temp` and their files deleted again. Throws ComposeError for an index
// outside the table, a video clip, or a picture or background that cannot be
// loaded. A mask that cannot be loaded hides the picture, as in the player.
Bitmap32 ComposePayloadItem(const std::filesystem::path& saver, const Payload& payload, size_t index,
                            const ComposeOptions& options, const TempFolder& temp,
                            CaptionTextEngine& text, Random& random);

}  // namespace lf
