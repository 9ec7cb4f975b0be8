/*
 * Turns an extension into a PictureFormat through kExtensions, and that format into a decoder
 * function through kDecoders. LoadPicture refuses an unknown extension or an oversized file before
 * reading anything. It then reads the whole file into memory and hands it to DecodePicture.
 * DecodePicture runs the matching decoder and turns allocation failures into DecodeError.
 */
#include "codec/picture.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "codec/decoders.h"

namespace lf {
namespace {

struct ExtensionFormat {
  const char* extension;
  PictureFormat format;
};

// Several extensions map to one format, and the lookup walks this table in order, returning the
// first match.
constexpr ExtensionFormat kExtensions[] = {
    {"bmp", PictureFormat::kBmp},       {"dib", PictureFormat::kBmp},
    {"rle", PictureFormat::kBmp},       {"ico", PictureFormat::kIco},
    {"wmf", PictureFormat::kMetafile},  {"emf", PictureFormat::kMetafile},
    {"jpg", PictureFormat::kJpeg},      {"jpeg", PictureFormat::kJpeg},
    {"jpe", PictureFormat::kJpeg},      {"jfif", PictureFormat::kJpeg},
    {"tif", PictureFormat::kTiff},      {"tiff", PictureFormat::kTiff},
    {"fax", PictureFormat::kTiff},      {"png", PictureFormat::kPng},
    {"gif", PictureFormat::kGif},
};

using Decoder = Picture (*)(std::span<const uint8_t>, const DecodeOptions&);

struct FormatDecoder {
  PictureFormat format;
  Decoder decode;
};

// Every format except kUnknown has exactly one entry here, so kUnknown falls through to the
// unsupported-format error.
constexpr FormatDecoder kDecoders[] = {
    {PictureFormat::kBmp, codec::DecodeBmp},   {PictureFormat::kIco, codec::DecodeIco},
    {PictureFormat::kJpeg, codec::DecodeJpeg}, {PictureFormat::kPng, codec::DecodePng},
    {PictureFormat::kGif, codec::DecodeGif},   {PictureFormat::kTiff, codec::DecodeTiff},
    {PictureFormat::kMetafile, codec::DecodeMetafile},
};

bool SameLetters(std::string_view a, std::string_view b) {
  // The four-iterator std::equal returns false when the lengths differ, so "jp" never matches
  // "jpg". The cast to unsigned char keeps std::tolower defined for bytes above 127.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

PictureFormat PictureFormatFromExtension(std::string_view extension) {
  // Only one leading dot is removed: ".JPG" becomes "JPG" and matches "jpg", while "..jpg" matches
  // nothing.
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  for (const ExtensionFormat& e : kExtensions) {
    if (SameLetters(extension, e.extension)) return e.format;
  }
  return PictureFormat::kUnknown;
}

Picture DecodePicture(std::span<const uint8_t> data, std::string_view extension,
                      const DecodeOptions& options) {
  const PictureFormat format = PictureFormatFromExtension(extension);
  for (const FormatDecoder& d : kDecoders) {
    if (d.format != format) continue;
    // A decode cancelled before it starts ends with Abandoned without touching the data.
    ThrowIfCancelled(options.cancel);
    try {
      return d.decode(data, options);
    } catch (const std::bad_alloc&) {
      throw DecodeError("out of memory while decoding a picture");
    } catch (const std::length_error& e) {
      throw DecodeError(e.what());
    }
  }
  throw DecodeError("unsupported picture format \"" + std::string(extension) + "\"");
}

Picture LoadPicture(const std::filesystem::path& file, const DecodeOptions& options) {
  // path::extension() keeps the dot, e.g. ".png", and PictureFormatFromExtension strips it.
  const std::string extension = file.extension().string();
  if (PictureFormatFromExtension(extension) == PictureFormat::kUnknown) {
    throw DecodeError("unsupported picture format \"" + extension + "\"");
  }
  std::error_code error;
  // This is the non-throwing overload, so a missing file becomes a DecodeError carrying the
  // system's reason.
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw DecodeError("cannot read " + file.string() + ": " + error.message());
  if (size > static_cast<uintmax_t>(options.limits.max_file_bytes)) {
    throw DecodeError("picture file " + file.string() + " is too large");
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    throw DecodeError("out of memory reading " + file.string());
  }
  std::ifstream in(file, std::ios::binary);
  // This also fails when fewer than size bytes can be read, as with a file that shrank after
  // file_size.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    throw DecodeError("cannot read " + file.string());
  }
  return DecodePicture(bytes, extension, options);
}

}  // namespace lf
