// WMF and EMF pictures, played by GDI into a 32-bit DIB section. What the
// metafile does not paint stays black; every pixel comes out opaque.

#include <windows.h>

#include <cstring>
#include <limits>

#include "codec/byte_reader.h"
#include "codec/decoders.h"

namespace lf::codec {
namespace {

constexpr const char* kFormat = "metafile";
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;  // the header some WMF files start with
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// This is the length of the placeable header; the WMF proper starts right after it.
constexpr uint64_t kPlaceableHeaderBytes = 22;

// Each wrapper releases its GDI object when it leaves scope, so every Fail in DecodeMetafile still
// frees what was already created.
struct EnhMetaFile {
  HENHMETAFILE handle = nullptr;
  ~EnhMetaFile() {
    if (handle != nullptr) DeleteEnhMetaFile(handle);
  }
};
struct MemoryDc {
  HDC dc = nullptr;
  ~MemoryDc() {
    if (dc != nullptr) DeleteDC(dc);
  }
};
struct GdiBitmap {
  HBITMAP handle = nullptr;
  ~GdiBitmap() {
    if (handle != nullptr) DeleteObject(handle);
  }
};

// GDI takes the byte count as a UINT. Where size_t is wider, a larger span is refused instead of
// being truncated.
UINT ByteCount(std::span<const uint8_t> data) {
  if constexpr (sizeof(size_t) > sizeof(UINT)) {
    if (data.size() > std::numeric_limits<UINT>::max()) Fail(kFormat, "file too large");
  }
  return static_cast<UINT>(data.size());
}

// A WMF becomes an EMF; a placeable header gives its size in pixels at
// 96 per inch, otherwise the converted EMF's frame does.
HENHMETAFILE OpenWmf(std::span<const uint8_t> data, int64_t* width, int64_t* height) {
  const ByteReader in(data, kFormat);
  if (in.Has(0, kPlaceableHeaderBytes) && in.U32(0) == kPlaceableKey) {
    // The bounds are signed 16-bit values, so each word is reinterpreted before the subtraction.
    const auto left = static_cast<int16_t>(in.U16(6));
    const auto top = static_cast<int16_t>(in.U16(8));
    const auto right = static_cast<int16_t>(in.U16(10));
    const auto bottom = static_cast<int16_t>(in.U16(12));
    // This is the number of bound units per inch. Example: right − left = 1440 with inch = 1440
    // gives a width of 96 pixels and an xExt of 2540, which is one inch in 0.01 mm.
    const uint16_t inch = in.U16(14);
    if (inch == 0) Fail(kFormat, "placeable header without units");
    *width = (int64_t{right} - left) * 96 / inch;
    *height = (int64_t{bottom} - top) * 96 / inch;
    METAFILEPICT picture{};
    picture.mm = MM_ANISOTROPIC;
    picture.xExt = static_cast<LONG>((int64_t{right} - left) * 2540 / inch);
    picture.yExt = static_cast<LONG>((int64_t{bottom} - top) * 2540 / inch);
    const auto body = data.subspan(kPlaceableHeaderBytes);
    return SetWinMetaFileBits(ByteCount(body), body.data(), nullptr, &picture);
  }
  // Without a placeable header, width and height stay as the caller set them, and DecodeMetafile
  // then measures the converted EMF instead.
  return SetWinMetaFileBits(ByteCount(data), data.data(), nullptr, nullptr);
}

void FrameSize(HENHMETAFILE emf, int64_t* width, int64_t* height) {
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(emf, sizeof header, &header) == 0) Fail(kFormat, "damaged header");
  // The frame is in 0.01 mm; the reference device gives pixels per mm.
  const RECTL& f = header.rclFrame;
  // Example: a 21000-unit frame (210 mm) on a device 1920 pixels and 508 mm wide gives 21000 ×
  // 1920 / 50800 = 793 pixels, because the division truncates.
  if (header.szlMillimeters.cx > 0 && header.szlMillimeters.cy > 0) {
    *width = (int64_t{f.right} - f.left) * header.szlDevice.cx / (int64_t{header.szlMillimeters.cx} * 100);
    *height = (int64_t{f.bottom} - f.top) * header.szlDevice.cy / (int64_t{header.szlMillimeters.cy} * 100);
  } else {
    // The bounds are inclusive device coordinates, hence the + 1.
    const RECTL& b = header.rclBounds;
    *width = int64_t{b.right} - b.left + 1;
    *height = int64_t{b.bottom} - b.top + 1;
  }
}

}  // namespace

Picture DecodeMetafile(std::span<const uint8_t> data, const DecodeOptions& options) {
  const ByteReader in(data, kFormat);
  EnhMetaFile emf;
  int64_t width = 0;
  int64_t height = 0;
  // An EMF starts with an EMR_HEADER record whose signature field sits at byte 40. Anything else
  // is tried as a WMF.
  const bool enhanced = in.Has(0, 44) && in.U32(0) == EMR_HEADER && in.U32(40) == kEmfSignature;
  if (enhanced) {
    emf.handle = SetEnhMetaFileBits(ByteCount(data), data.data());
    if (emf.handle == nullptr) Fail(kFormat, "damaged EMF file");
    FrameSize(emf.handle, &width, &height);
  } else {
    emf.handle = OpenWmf(data, &width, &height);
    if (emf.handle == nullptr) Fail(kFormat, "damaged WMF file");
    // This is also reached when a placeable header gave zero extents.
    if (width == 0 && height == 0) FrameSize(emf.handle, &width, &height);
  }
  CheckPictureSize(kFormat, width, height, options.limits);

  Picture picture;
  picture.format = PictureFormat::kMetafile;
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.bitmap.SetSize(picture.width, picture.height);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down, like Bitmap32
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  MemoryDc dc{CreateCompatibleDC(nullptr)};
  void* bits = nullptr;
  GdiBitmap dib{CreateDIBSection(dc.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
  // One check covers both creations, and the wrappers free whichever of them succeeded.
  if (dc.dc == nullptr || dib.handle == nullptr || bits == nullptr) {
    Fail(kFormat, "cannot create a drawing surface");
  }
  // Selecting the DIB section into the DC makes playback write into bits. The previous object is
  // put back before the wrappers delete the DC and bitmap.
  const HGDIOBJ old = SelectObject(dc.dc, dib.handle);
  const RECT area{0, 0, picture.width, picture.height};
  const BOOL played = PlayEnhMetaFile(dc.dc, emf.handle, &area);
  // GDI may batch drawing calls, so flushing ensures playback has written every pixel before bits
  // is copied.
  GdiFlush();
  SelectObject(dc.dc, old);
  if (!played) Fail(kFormat, "cannot play the metafile");
  std::memcpy(picture.bitmap.bits(), bits,
              static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
  // GDI drawing does not keep the fourth byte meaningful, so it is set to 255 here.
  picture.bitmap.SetAlphaOpaque();
  return picture;
}

}  // namespace lf::codec
