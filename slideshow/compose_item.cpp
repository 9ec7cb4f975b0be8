/*
 * Builds the frame of one picture item the way the player would: a gradient background with its
 * optional background picture, then the item's picture placed by its size mode and blended through
 * its mask, then the caption. ComposePayloadItem supplies loaders that extract items from the
 * screen saver file into a temp folder. ComposeItemFrame calls them with decode sizes suited to
 * the frame, wraps their failures in ComposeError and passes the results to ComposeFrameInto. One
 * Random serves first the background choices and then placement, so the order of calls fixes which
 * values each step sees.
 */
#include "slideshow/compose_item.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <system_error>

#include "payload/extract.h"
#include "slideshow/background.h"
#include "slideshow/gradient.h"
#include "slideshow/mask_load.h"
#include "slideshow/picture_blend.h"
#include "slideshow/placement.h"

namespace lf {
namespace {

constexpr std::string_view kVideoExtensions[] = {".AVI", ".MPEG", ".MPG"};

// Extracts one stored item into `file`, decodes it and deletes the file.
Picture LoadItem(const std::filesystem::path& saver, const ItemLocation& where,
                 const std::filesystem::path& file, const DecodeOptions& options) {
  // The item is written to the file, decoded, and the file is then removed; a removal error is
  // ignored.
  ExtractItem(saver, file, true, where.position, where.stored_size, where.uncompressed_size);
  Picture picture = LoadPicture(file, options);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return picture;
}

// Copies `src` into `dst` (of the same size) everywhere but `hole`.
void CopyAround(Bitmap32& dst, const Bitmap32& src, Rect hole) {
  const int32_t w = src.width(), h = src.height();
  if (hole.empty()) {
    dst.CopyRect(src, src.bounds(), 0, 0);
    return;
  }
  // Four bands cover everything outside the hole: the full-width rows above and below it, and the
  // parts left and right of it on its own rows. The hole must lie within the bitmap, which the
  // caller ensures by intersecting it with the bounds.
  dst.CopyRect(src, Rect{0, 0, w, hole.top}, 0, 0);
  dst.CopyRect(src, Rect{0, hole.bottom, w, h}, 0, hole.bottom);
  dst.CopyRect(src, Rect{0, hole.top, hole.left, hole.bottom}, 0, hole.top);
  dst.CopyRect(src, Rect{hole.right, hole.top, w, hole.bottom}, hole.right, hole.top);
}

}  // namespace

bool IsVideoExtension(std::string_view ext) {
  // Compared in upper case with the dot included, so ".avi" and ".Mpg" match while "avi" does not.
  std::string upper(ext);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return std::find(std::begin(kVideoExtensions), std::end(kVideoExtensions), upper) !=
         std::end(kVideoExtensions);
}

void ChooseRandomBackground(PayloadHeader& header, Random& random) {
  auto colour = [&random] {
    const auto blue = static_cast<uint32_t>(random.Next(256));
    const auto green = static_cast<uint32_t>(random.Next(256));
    const auto red = static_cast<uint32_t>(random.Next(256));
    // Packed as a GDI colour with red in the low byte: blue 1, green 2, red 3 gives 0x010203.
    return static_cast<GdiColor>(red | (green << 8) | (blue << 16));
  };
  if (header.random_colors) {
    header.back_color1 = colour();
    header.back_color2 = colour();
  }
  if (header.random_gradient) header.gradient_style = random.Next(8) + 1;
}

Bitmap32 BuildBackground(int32_t width, int32_t height, const PayloadHeader& header,
                         const Picture* background_picture) {
  Bitmap32 background(width, height);
  FillGradient(background, GradientCodeForStyle(header.gradient_style), header.back_color1,
               header.back_color2, Rect{0, 0, width, height});
  if (background_picture) {
    DrawBackgroundPicture(background, width, height, *background_picture, header.background_picture_mode);
  }
  return background;
}

CachedPicture CachePicture(Picture picture) {
  CachedPicture cached;
  cached.width = picture.width;
  cached.height = picture.height;
  // A picture with transparency is flattened over black. Any other picture keeps its decoded
  // bitmap, moved in, with alpha forced opaque.
  if (picture.alpha == PictureAlpha::kTransparency) {
    cached.pixels = PictureOverBlack(picture);
  } else {
    cached.pixels = std::move(picture.bitmap);
    cached.pixels.SetAlphaOpaque();
  }
  return cached;
}

Bitmap32 ComposeFrame(const Bitmap32& background, const CachedPicture& picture, const MediaItem& item,
                      int32_t stretch_setting, const Bitmap32* mask, TextExtent screen,
                      CaptionTextEngine& text, Random& random) {
  Bitmap32 frame;
  ComposeFrameInto(frame, background, picture, item, stretch_setting, mask, screen, text, random);
  return frame;
}

void ComposeFrameInto(Bitmap32& frame, const Bitmap32& background, const CachedPicture& picture,
                      const MediaItem& item, int32_t stretch_setting, const Bitmap32* mask, TextExtent screen,
                      CaptionTextEngine& text, Random& random) {
  const int32_t mode = EffectiveSizeMode(item.item_size_mode, stretch_setting);
  // Placement uses the file size and is handed `random`, so where this call falls in the sequence
  // of draws matters.
  Rect rect = PlacePicture(mode, background.width(), background.height(), picture.width, picture.height, random);
  // For a cut picture, the rectangle shrinks to the covered part, offset from the placement's
  // top-left corner.
  if (!picture.part.empty()) {
    rect = Rect{rect.left + picture.part.left, rect.top + picture.part.top, rect.left + picture.part.right,
                rect.top + picture.part.bottom};
  }
  // A mask, or an empty picture, can leave the background visible inside the rectangle, so those
  // cases copy the whole background first.
  if (mask == nullptr && !picture.pixels.empty()) {
    // Without a mask the picture covers its rectangle: the background is
    // copied around it only, which saves most of a frame copy.
    if (frame.width() != background.width() || frame.height() != background.height()) {
      frame.SetSize(background.width(), background.height());
    }
    CopyAround(frame, background, Intersect(rect, background.bounds()));
  } else {
    frame = background;
  }
  BlendPicture(picture.pixels, frame, rect, mask);
  DrawCaption(frame, CaptionOf(item), screen, text);
}

Bitmap32 ComposeItemFrame(const PayloadHeader& stored, const MediaItem& item, const std::string& name,
                          const ItemFramePictures& pictures, const ComposeOptions& options, CaptionTextEngine& text,
                          Random& random) {
  const int32_t w = options.width, h = options.height;

  // The background as the run builds it at its start, then redrawn for the
  // item when the screen saver asks for a new background with every item.
  PayloadHeader header = stored;
  // Drawn a second time when the background changes per item, so the generator stands where the
  // player's would before the item's placement.
  ChooseRandomBackground(header, random);
  if (header.background_per_item) ChooseRandomBackground(header, random);
  Bitmap32 background;
  if (pictures.background) {
    Picture picture;
    try {
      DecodeOptions decode;
      // A tiled picture is drawn at its own size; fitted or centred ones
      // never need more than the screen.
      if (header.background_picture_mode != 0) decode.target_width = w, decode.target_height = h;
      picture = pictures.background(decode);
    } catch (const std::exception& e) {
      throw ComposeError(std::string("the background picture cannot be loaded: ") + e.what());
    }
    background = BuildBackground(w, h, header, &picture);
  } else {
    background = BuildBackground(w, h, header, nullptr);
  }

  CachedPicture picture;
  try {
    const int32_t mode = EffectiveSizeMode(item.item_size_mode, header.stretch);
    DecodeOptions decode;
    // Fitted and stretched pictures are never drawn larger than the screen.
    if (mode == 0 || mode == 1) decode.target_width = w, decode.target_height = h;
    picture = pictures.picture(decode);
  } catch (const std::exception& e) {
    throw ComposeError(name + " cannot be shown: " + e.what());
  }

  Bitmap32 mask;
  const bool masked = item.mask_index >= 0;
  // A missing mask loader yields an empty bitmap, which hides the picture.
  if (masked) mask = pictures.mask ? pictures.mask() : Bitmap32();
  // A screen with a zero side falls back to the frame size for placing the caption.
  const TextExtent screen = options.screen.width > 0 && options.screen.height > 0 ? options.screen : TextExtent{w, h};
  return ComposeFrame(background, picture, item, header.stretch, masked ? &mask : nullptr, screen, text, random);
}

Bitmap32 ComposePayloadItem(const std::filesystem::path& saver, const Payload& payload, size_t index,
                            const ComposeOptions& options, const TempFolder& temp,
                            CaptionTextEngine& text, Random& random) {
  const std::string name = "item " + std::to_string(index);
  // Checked before any extraction, so an out-of-range index reports the item count instead of
  // failing inside a loader.
  if (index >= payload.images.size()) {
    throw ComposeError(name + " does not exist: the screen saver has " +
                       std::to_string(payload.images.size()) + " items (numbered from 0)");
  }
  const MediaItem& item = payload.images[index];
  if (IsVideoExtension(item.ext)) {
    throw ComposeError(name + " is a video clip (" + item.ext + "); only pictures can be composed");
  }
  ItemFramePictures pictures;
  if (payload.HasBackground()) {
    // The loaders capture by reference; they are called only inside ComposeItemFrame below, while
    // these locals are still alive.
    pictures.background = [&](const DecodeOptions& decode) {
      return LoadItem(saver, payload.BackgroundLocation(), temp.ItemFile("SSBG", payload.header.background_ext),
                      decode);
    };
  }
  pictures.picture = [&](const DecodeOptions& decode) {
    return CachePicture(LoadItem(saver, payload.ImageLocation(index), temp.ItemFile("SSIMG", item.ext), decode));
  };
  pictures.mask = [&] { return LoadMask(saver, payload, item.mask_index, temp); };
  return ComposeItemFrame(payload.header, item, name, pictures, options, text, random);
}

}  // namespace lf
