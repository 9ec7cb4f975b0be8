/*
 * Keeps one table of the extensions the player knows. Each row holds a signature kind, the uses it
 * serves, a name for people and a deflate level. Lookups go through Find, a case-insensitive
 * linear search of that table. Fits decides a use from the row's flags, and ContentFitsExtension
 * checks a file's first bytes against the row's signature. SniffedItemExtension works the other
 * way, from bytes to the first matching row. SetDeflateLevels copies the per-extension levels into
 * a payload spec.
 */
#include "author/file_kinds.h"

#include <algorithm>
#include <cstring>

namespace lf::author {

namespace {

// Several extensions may share one kind, as .bmp, .dib and .rle share kBmp.
enum class Sig : uint8_t { kNone, kBmp, kIco, kWmf, kEmf, kJpeg, kTiff, kPng, kGif, kAvi, kMpeg, kWav, kMidi, kRmi, kMp3, kWma, kAiff, kAu, kIsoMedia, kWebp };

// Deflate levels, measured by bench/deflate_level_bench.cpp: on JPEG, PNG
// and MPEG data level 1 saves as much as the default (a percent or less for
// photographs) in less time; MP3 sound gains 1.9 % by the default against
// 1.2 % by level 1 for a tenth more time, and plain content (bitmaps, PCM
// sound) a fifth and more, so those keep the default.
constexpr int kFast = 1;
// Formats not listed as fast keep the zlib default level.
constexpr int kDefault = kDefaultDeflateLevel;

struct Format {
  std::string_view ext;  // lower case, dot included
  Sig sig;
  bool picture, video, music;
  std::string_view kind;  // what the file holds, for people
  int deflate_level;
  // Such rows count as pictures and backgrounds, but Fits refuses them as banners and
  // IsPictureExtension rejects them.
  bool stored_as_jpeg_or_png = false;  // a picture the player cannot read: `pack` converts it
};

// Order matters: SniffedItemExtension returns the first row whose signature matches, so .bmp must
// stand before .dib and .rle, and .jpg before .jpeg.
constexpr Format kFormats[] = {
    {".bmp", Sig::kBmp, true, false, false, "Windows bitmap", kDefault},
    {".dib", Sig::kBmp, true, false, false, "Windows bitmap", kDefault},
    {".rle", Sig::kBmp, true, false, false, "Windows bitmap", kDefault},
    {".ico", Sig::kIco, true, false, false, "icon", kDefault},
    {".wmf", Sig::kWmf, true, false, false, "Windows metafile", kDefault},
    {".emf", Sig::kEmf, true, false, false, "enhanced metafile", kDefault},
    {".jpg", Sig::kJpeg, true, false, false, "JPEG picture", kFast},
    {".jpeg", Sig::kJpeg, true, false, false, "JPEG picture", kFast},
    {".jpe", Sig::kJpeg, true, false, false, "JPEG picture", kFast},
    {".jfif", Sig::kJpeg, true, false, false, "JPEG picture", kFast},
    {".tif", Sig::kTiff, true, false, false, "TIFF picture", kDefault},
    {".tiff", Sig::kTiff, true, false, false, "TIFF picture", kDefault},
    {".fax", Sig::kNone, true, false, false, "fax picture", kDefault},
    {".png", Sig::kPng, true, false, false, "PNG picture", kFast},
    {".gif", Sig::kGif, true, false, false, "GIF picture", kFast},
    {".heic", Sig::kIsoMedia, true, false, false, "HEIC picture", kFast, true},
    {".heif", Sig::kIsoMedia, true, false, false, "HEIF picture", kFast, true},
    {".avif", Sig::kIsoMedia, true, false, false, "AVIF picture", kFast, true},
    {".webp", Sig::kWebp, true, false, false, "WebP picture", kFast, true},
    {".avi", Sig::kAvi, false, true, false, "AVI video clip", kDefault},
    {".mpeg", Sig::kMpeg, false, true, false, "MPEG video clip", kFast},
    {".mpg", Sig::kMpeg, false, true, false, "MPEG video clip", kFast},
    {".wav", Sig::kWav, false, false, true, "WAV sound", kDefault},
    {".mid", Sig::kMidi, false, false, true, "MIDI sequence", kDefault},
    {".midi", Sig::kMidi, false, false, true, "MIDI sequence", kDefault},
    {".rmi", Sig::kRmi, false, false, true, "RIFF MIDI sequence", kDefault},
    {".mp3", Sig::kMp3, false, false, true, "MP3 audio", kDefault},
    {".wma", Sig::kWma, false, false, true, "Windows Media audio", kDefault},
    {".aif", Sig::kAiff, false, false, true, "AIFF sound", kDefault},
    {".aiff", Sig::kAiff, false, false, true, "AIFF sound", kDefault},
    {".aifc", Sig::kAiff, false, false, true, "AIFF sound", kDefault},
    {".au", Sig::kAu, false, false, true, "AU sound", kDefault},
    {".snd", Sig::kAu, false, false, true, "AU sound", kDefault},
};

// Lowers ASCII only: bytes outside A..Z, including UTF-8 sequences, are left unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Example: ".JPG" lowers to ".jpg" and finds the JPEG row. An extension not in the table, or an
// empty one, gives nullptr.
const Format* Find(std::string_view ext) {
  const std::string lower = Lower(ext);
  for (const auto& f : kFormats)
    if (f.ext == lower) return &f;
  return nullptr;
}

bool Fits(const Format& f, Use use) {
  switch (use) {
    case Use::kPicture:
    case Use::kBackground: return f.picture;
    // Banners refuse the rows that pack converts: .heic, .heif, .avif and .webp.
    case Use::kBanner: return f.picture && !f.stored_as_jpeg_or_png;
    case Use::kVideo: return f.video;
    case Use::kMusic: return f.music;
    // Masks go by signature kind, so .dib and .rle are accepted as masks too.
    case Use::kMask: return f.sig == Sig::kBmp || f.sig == Sig::kPng || f.sig == Sig::kGif;
    // The preview takes .bmp and .dib but not .rle, although all three share kBmp.
    case Use::kPreview: return f.ext == ".bmp" || f.ext == ".dib";
  }
  return false;
}

std::string Accepted(Use use) {
  std::string list;
  for (const auto& f : kFormats) {
    if (!Fits(f, use)) continue;
    if (!list.empty()) list += " ";
    list += f.ext;
  }
  return list;
}

bool Starts(std::span<const uint8_t> head, size_t at, std::string_view bytes) {
  // The length test comes first and keeps memcmp inside `head`; a head too short simply does not
  // match.
  return head.size() >= at + bytes.size() && std::memcmp(head.data() + at, bytes.data(), bytes.size()) == 0;
}

// ISO media files hold movies as well as pictures: their major brand tells
// which, and which kind of picture.
struct PictureBrand {
  std::string_view brand, ext;
};
// Only these major brands count as pictures. An ftyp file with any other brand is refused by
// SniffedItemExtension.
constexpr PictureBrand kPictureBrands[] = {
    {"heic", ".heic"}, {"heix", ".heic"}, {"heim", ".heic"}, {"heis", ".heic"}, {"hevc", ".heic"},
    {"hevx", ".heic"}, {"mif1", ".heif"}, {"msf1", ".heif"}, {"avif", ".avif"}, {"avis", ".avif"},
};

}  // namespace

std::string_view UseName(Use use) {
  switch (use) {
    case Use::kPicture: return "picture";
    case Use::kVideo: return "video clip";
    case Use::kMask: return "mask";
    case Use::kMusic: return "music track";
    case Use::kPreview: return "preview picture";
    case Use::kBanner: return "banner";
    case Use::kBackground: return "background picture";
  }
  return "item";
}

std::optional<std::string> AcceptedExtension(const std::filesystem::path& file, Use use, std::string* why) {
  // The extension keeps its case as given: only the lookup ignores case, so ".JPG" is returned as
  // ".JPG".
  const auto u8 = file.extension().u8string();
  const std::string ext(u8.begin(), u8.end());
  const Format* f = Find(ext);
  if (f != nullptr && Fits(*f, use)) return ext;
  if (why) {
    *why = (ext.empty() ? std::string("no extension") : "the extension " + ext) + " is not one the player uses for a " +
           std::string(UseName(use)) + " (accepted: " + Accepted(use) + ")";
  }
  return std::nullopt;
}

bool AcceptsExtension(std::string_view ext, Use use) {
  const Format* f = Find(ext);
  return f != nullptr && Fits(*f, use);
}

// An unknown extension never fits. A kNone row, which only .fax has, fits any content, even an
// empty head.
bool ContentFitsExtension(std::string_view ext, std::span<const uint8_t> head) {
  const Format* f = Find(ext);
  if (f == nullptr) return false;
  using namespace std::string_view_literals;
  switch (f->sig) {
    case Sig::kNone: return true;
    case Sig::kBmp: return Starts(head, 0, "BM");
    case Sig::kIco: return Starts(head, 0, "\0\0\1\0"sv);
    case Sig::kWmf:
      return Starts(head, 0, "\xD7\xCD\xC6\x9A") || Starts(head, 0, "\1\0\x09\0"sv) || Starts(head, 0, "\2\0\x09\0"sv);
    // Checks four bytes at offset 0 and four more at offset 40, so a head shorter than 44 bytes
    // fails.
    case Sig::kEmf: return Starts(head, 0, "\1\0\0\0"sv) && Starts(head, 40, " EMF");
    case Sig::kJpeg: return Starts(head, 0, "\xFF\xD8\xFF");
    case Sig::kTiff: return Starts(head, 0, "II*\0"sv) || Starts(head, 0, "MM\0*"sv);
    case Sig::kPng: return Starts(head, 0, "\x89PNG\r\n\x1A\n");
    case Sig::kGif: return Starts(head, 0, "GIF87a") || Starts(head, 0, "GIF89a");
    // The RIFF-based kinds check the container tag at offset 0 and the form type at offset 8, so
    // they need at least 12 bytes.
    case Sig::kAvi: return Starts(head, 0, "RIFF") && Starts(head, 8, "AVI ");
    case Sig::kMpeg: return Starts(head, 0, "\0\0\1\xBA"sv) || Starts(head, 0, "\0\0\1\xB3"sv);
    case Sig::kWav: return Starts(head, 0, "RIFF") && Starts(head, 8, "WAVE");
    case Sig::kMidi: return Starts(head, 0, "MThd");
    case Sig::kRmi: return Starts(head, 0, "RIFF") && Starts(head, 8, "RMID");
    case Sig::kMp3: return Starts(head, 0, "ID3") || (head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
    case Sig::kWma: return Starts(head, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11");
    case Sig::kAiff: return Starts(head, 0, "FORM") && (Starts(head, 8, "AIFF") || Starts(head, 8, "AIFC"));
    case Sig::kAu: return Starts(head, 0, ".snd");
    case Sig::kIsoMedia: return Starts(head, 4, "ftyp");
    case Sig::kWebp: return Starts(head, 0, "RIFF") && Starts(head, 8, "WEBP");
  }
  return false;
}

std::optional<std::string> SniffedItemExtension(std::span<const uint8_t> head) {
  // ISO media is settled by the brand at offset 8 alone, before the table is tried. A file with
  // ftyp but another brand returns none without any other signature being tested.
  if (Starts(head, 4, "ftyp")) {
    for (const auto& b : kPictureBrands)
      if (Starts(head, 8, b.brand)) return std::string(b.ext);
    return std::nullopt;
  }
  // The first row of a kind in the table is the name it is stored under.
  for (const auto& f : kFormats)
    if ((f.picture || f.video) && f.sig != Sig::kNone && f.sig != Sig::kIsoMedia && ContentFitsExtension(f.ext, head))
      return std::string(f.ext);
  // Reached for content that no picture or clip row matches. Music rows are skipped above, so
  // sound files also end here, and so does .fax, whose row has no signature.
  return std::nullopt;
}

bool IsPictureExtension(std::string_view ext) {
  const Format* f = Find(ext);
  // Same refusal as for banners: the rows that pack converts are not reported as decodable
  // pictures.
  return f != nullptr && f->picture && !f->stored_as_jpeg_or_png;
}

std::string_view KindName(std::string_view ext) {
  const Format* f = Find(ext);
  return f != nullptr ? f->kind : std::string_view("unknown kind");
}

int DeflateLevelOf(std::string_view ext) {
  const Format* f = Find(ext);
  // An unknown extension gets kDefaultDeflateLevel rather than failing.
  return f != nullptr ? f->deflate_level : kDefaultDeflateLevel;
}

void SetDeflateLevels(PayloadSpec& spec) {
  // Example: an image whose ext is ".jpg" gets level 1, and a ".bmp" one gets the default.
  for (auto& m : spec.images) m.data.deflate_level = DeflateLevelOf(m.record.ext);
  for (auto& m : spec.music) m.data.deflate_level = DeflateLevelOf(m.record.ext);
  constexpr std::string_view kMaskExt[] = {".bmp", ".png", ".gif"};
  // Masks are looked up by format number, not by file name, and any number above 2 is treated as
  // GIF.
  for (auto& m : spec.masks) m.data.deflate_level = DeflateLevelOf(kMaskExt[std::min<size_t>(m.record.mask_format, 2)]);
  if (spec.background) spec.background->deflate_level = DeflateLevelOf(spec.header.background_ext);
}

std::optional<uint8_t> MaskFormatOf(std::string_view ext) {
  const Format* f = Find(ext);
  if (f == nullptr) return std::nullopt;
  // The test is on the signature kind, so ".dib" and ".rle" also give 0.
  if (f->sig == Sig::kBmp) return 0;
  if (f->sig == Sig::kPng) return 1;
  if (f->sig == Sig::kGif) return 2;
  return std::nullopt;
}

}  // namespace lf::author
