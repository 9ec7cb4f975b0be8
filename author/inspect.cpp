/*
 * Reads a screen saver's payload and prints every part of it to a stream, counting what is wrong
 * as it goes. InspectSaver builds an Inspector whose Run first reads the payload, then opens the
 * file again as a byte source for the item streams and walks the sections in a fixed order: player
 * version, section table, header, strings, images, masks, music, background, preview. Each finding
 * goes through Problem or Warning, which print a line and bump a count in result_. An exception
 * from any step is caught in Run, counted as one problem, and skips the steps after it. `readable`
 * is set only once the payload itself was read.
 */
#include "author/inspect.h"

#include <algorithm>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "author/ansi.h"
#include "author/file_kinds.h"
#include "author/program_version.h"
#include "media/clip_info.h"
#include "payload/extract.h"
#include "payload/inflate.h"
#include "payload/path_text.h"
#include "payload/reader.h"
#include "slideshow/compose_item.h"

namespace lf::author {

namespace {

// Payload text for display: UTF-8, quoted, control characters escaped, long texts shortened.
std::string Shown(const std::string& ansi, size_t max = 70) {
  // The cut is made on the ANSI text before conversion, so `max` counts source bytes. The size in
  // the note is the full ANSI length: a 100-character text shows its first 70, then "... (100
  // characters)".
  std::string utf8 = AnsiToUtf8(ansi.substr(0, max));
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') out += std::string("\\") + c;
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (static_cast<unsigned char>(c) < 0x20) out += "\\x" + std::to_string(static_cast<unsigned char>(c));
    else out += c;
  }
  out += "\"";
  if (ansi.size() > max) out += "... (" + std::to_string(ansi.size()) + " characters)";
  return out;
}

// Negative values name system colours and are printed as numbers. Others hold red in the low byte,
// so the bytes are printed from the low one up: 0x00FF8040 prints "#4080FF".
std::string Colour(int32_t c) {
  if (c < 0) return std::to_string(c) + " (system colour)";
  std::ostringstream s;
  s << "#" << std::hex << std::uppercase << std::setfill('0') << std::setw(2) << (c & 0xFF) << std::setw(2)
    << ((c >> 8) & 0xFF) << std::setw(2) << ((c >> 16) & 0xFF);
  return s.str();
}

// "N bytes", with the size in KiB or MiB beside it from 1 KiB on.
std::string Size(int64_t bytes) {
  std::ostringstream s;
  s << bytes << " bytes";
  if (bytes >= 1024) {
    // One decimal in the larger unit that fits: 1536 gives "1536 bytes (1.5 KiB)", and 3 × 1024 ×
    // 1024 gives "(3.0 MiB)".
    const bool mib = bytes >= 1024 * 1024;
    s << std::fixed << std::setprecision(1) << " (" << static_cast<double>(bytes) / (mib ? 1024.0 * 1024.0 : 1024.0)
      << (mib ? " MiB)" : " KiB)");
  }
  return s.str();
}

class Inspector {
 public:
  Inspector(const std::filesystem::path& saver, std::ostream& out) : saver_(saver), out_(out) {}

  InspectResult Run() {
    out_ << "file: " << PathText(saver_) << "\n";
    Payload p;
    try {
      // If the payload cannot be read, the run ends here with `readable` false and one problem,
      // and no sections are printed.
      p = ReadPayloadFile(saver_);
    } catch (const std::exception& e) {
      Problem(e.what());
      return result_;
    }
    result_.readable = true;
    try {
      // Stored items are read through this source at the positions the layout gives, not from the
      // parsed payload.
      FileSource source(saver_);
      PlayerVersion(source, p);
      Sections(p);
      Header(p.header);
      Strings(p.extra);
      Images(source, p);
      Masks(source, p);
      Music(source, p);
      Background(source, p);
      Preview(source, p);
    } catch (const std::exception& e) {
      Problem(e.what());
    }
    out_ << "\n";
    // The summary counts every problem and warning printed by the steps above.
    if (result_.problems == 0) out_ << "result: ok";
    else out_ << "result: " << result_.problems << (result_.problems == 1 ? " problem" : " problems");
    if (result_.warnings > 0) out_ << ", " << result_.warnings << (result_.warnings == 1 ? " warning" : " warnings");
    out_ << "\n";
    return result_;
  }

 private:
  void Problem(const std::string& what) {
    out_ << "  PROBLEM: " << what << "\n";
    ++result_.problems;
  }
  void Warning(const std::string& what) {
    out_ << "  warning: " << what << "\n";
    ++result_.warnings;
  }

  // The version record of the player program before the payload; a player
  // made before versions were recorded there, or another program, has none.
  void PlayerVersion(ByteSource& source, const Payload& p) {
    const auto version = ProgramVersion(source, p.layout.payload_start);
    out_ << "player version: " << (version ? *version : "unknown (no version record in the program)") << "\n";
  }

  void Sections(const Payload& p) {
    const PayloadLayout& at = p.layout;
    out_ << "length: " << Size(at.file_length) << "\n  player " << Size(at.payload_start)
         << ", the program before the payload\n  payload " << Size(at.file_length - at.payload_start)
         << "\n\nsections:\n";
    // Each row spans from one boundary of the layout to the next, so the sizes printed add up to
    // the payload, apart from any gap before the header.
    const struct {
      const char* name;
      int64_t start, end;
    } rows[] = {
        {"item data", at.payload_start, at.preview}, {"preview", at.preview, at.banner},
        {"banner", at.banner, at.image_table},       {"image table", at.image_table, at.mask_table},
        {"mask table", at.mask_table, at.background}, {"background", at.background, at.music},
        {"music", at.music, at.extra_data},          {"strings", at.extra_data, at.extra_data_end},
        {"header", at.header, at.marker},            {"marker", at.marker, at.file_length},
    };
    for (const auto& r : rows)
      out_ << "  " << std::left << std::setw(12) << r.name << std::right << " at " << std::setw(10) << r.start
           << "  " << std::setw(10) << r.end - r.start << " bytes\n";
    // The header is expected to follow the strings directly; bytes between them are reported but
    // tolerated.
    if (at.header > at.extra_data_end)
      Warning(std::to_string(at.header - at.extra_data_end) + " unused bytes between the strings and the header");
  }

  void Header(const PayloadHeader& h) {
    out_ << "\nheader:\n";
    // Fields are reached through pointers to members of the header. Reserved fields are skipped,
    // and any field whose name starts with "BackColor" is printed as a colour.
    for (const auto& f : kHeaderLayout) {
      if (f.kind == FieldKind::kReserved) continue;
      out_ << "  " << std::left << std::setw(28) << f.name << std::right;
      if (f.int_member) {
        const int32_t v = h.*f.int_member;
        out_ << (f.name.starts_with("BackColor") ? Colour(v) : std::to_string(v));
      } else if (f.bool_member) {
        out_ << (h.*f.bool_member ? "yes" : "no");
      } else if (f.text_member) {
        out_ << Shown(h.*f.text_member);
      }
      out_ << "\n";
    }
    // A warning only: without any exit condition, the saver could be left only by the
    // configuration panel's rule.
    if (!h.exit_mouse_move && !h.exit_mouse_button && !h.exit_keyboard)
      Warning("no exit condition is on; only the configuration panel's rule keeps one");
  }

  void Strings(const ExtraData& extra) {
    out_ << "\nstrings:\n";
    for (int i = 0; i < kExtraStringCount; ++i) {
      const std::string& s = extra.strings[static_cast<size_t>(i)];
      // The Effect string is skipped here and printed after the loop as a list of codes.
      if (static_cast<ExtraString>(i) == ExtraString::kEffect) continue;
      // Reserved slots are listed only when they hold something.
      if (s.empty() && ExtraStringName(i) == "(reserved)") continue;
      out_ << "  " << std::left << std::setw(11) << ExtraStringName(i) << std::right << " " << Shown(s) << "\n";
    }
    const std::string& effect = extra[ExtraString::kEffect];
    out_ << "  Effect      " << effect.size() << (effect.size() == 1 ? " effect" : " effects");
    if (!effect.empty()) out_ << ":";
    bool bad = false;
    for (char c : effect) {
      const auto n = static_cast<unsigned char>(c);
      out_ << " " << static_cast<int>(n);
      // Each byte is one effect code. "\x05\x80" prints "2 effects: 5 128" and counts as a
      // problem, because 128 is above 116.
      bad = bad || n < 1 || n > 116;
    }
    out_ << "\n";
    if (bad) Problem("the Effect string holds a code outside 1 to 116; the player cannot load it");
  }

  // Inflates one stored item to its end and reports what does not fit; its
  // first bytes (up to kClipHeadBytes) go to `head` when given.
  void CheckStream(ByteSource& source, const std::string& what, const ItemLocation& loc,
                   std::vector<uint8_t>* head = nullptr) {
    // Checked before inflating, so a damaged size never sets an output limit outside 0 to 1 GiB.
    if (loc.uncompressed_size < 0 || loc.uncompressed_size > kMaxUncompressedSize) {
      Problem(what + ": uncompressed size " + std::to_string(loc.uncompressed_size) + " is outside 0 to 1 GiB");
      return;
    }
    try {
      // One byte more than recorded tells a longer stream from an exact one.
      const InflateResult r =
          InflateStream(source, loc.position, loc.stored_size, loc.uncompressed_size + 1, [head](std::span<const uint8_t> piece) {
            // Only the first kClipHeadBytes are kept. The min stops a large piece from
            // overshooting that count.
            if (head == nullptr || head->size() >= kClipHeadBytes) return;
            head->insert(head->end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(std::min(piece.size(), kClipHeadBytes - head->size())));
          });
      // The order matters: the overlong case must be tested first, because a stream cut at the
      // limit may not have ended. With 100 bytes recorded, producing 101 means "more than",
      // producing 60 without an end means "cut short", and 60 with an end means "holds 60".
      if (r.produced > loc.uncompressed_size)
        Warning(what + ": the stream holds more than the recorded " + std::to_string(loc.uncompressed_size) +
                " bytes; the player cuts it");
      else if (!r.stream_ended)
        Warning(what + ": the stream is cut short after " + std::to_string(r.produced) + " bytes");
      else if (r.produced < loc.uncompressed_size)
        Warning(what + ": the stream holds " + std::to_string(r.produced) + " bytes, not the recorded " +
                std::to_string(loc.uncompressed_size));
    } catch (const std::exception& e) {
      Problem(what + ": " + e.what());
    }
  }

  void CheckExt(const std::string& what, const std::string& ext) {
    // Counted as a problem, because the extension is used to build a file name for the item.
    if (!IsSafeItemExtension(ext)) Problem(what + ": the extension " + Shown(ext) + " cannot be part of a file name");
  }

  void Images(ByteSource& source, const Payload& p) {
    out_ << "\nimages (" << p.images.size() << "):\n";
    for (size_t i = 0; i < p.images.size(); ++i) {
      const MediaItem& m = p.images[i];
      const ItemLocation loc = p.ImageLocation(i);
      out_ << "  #" << i << "  " << std::left << std::setw(6) << Shown(m.ext) << std::right << " at " << loc.position
           << ", " << loc.stored_size << " -> " << loc.uncompressed_size << " bytes";
      // Only clips collect their first bytes, for the header read in Clip.
      const bool clip = IsVideoExtension(m.ext);
      if (clip) out_ << ", " << KindName(m.ext);
      if (m.item_seconds > 0) out_ << ", " << m.item_seconds << " s";
      if (m.item_size_mode != -1) out_ << ", size mode " << m.item_size_mode;
      if (m.mask_index >= 0) out_ << ", mask " << m.mask_index;
      out_ << "\n";
      if (!m.caption_text.empty())
        out_ << "      caption " << Shown(m.caption_text) << " font " << Shown(m.caption_font) << " size "
             << m.caption_size << " position " << m.caption_position << " colour " << Colour(m.caption_color)
             << "\n";
      const std::string what = "image " + std::to_string(i);
      CheckExt(what, m.ext);
      // Tested only for acceptable extensions, so a bad extension is not reported twice.
      if (IsSafeItemExtension(m.ext) && !IsVideoExtension(m.ext) && !IsPictureExtension(m.ext))
        Warning(what + ": the player has no decoder for " + Shown(m.ext));
      // A mask index past the end of the mask table is a problem. A negative index means no mask.
      if (m.mask_index >= 0 && static_cast<size_t>(m.mask_index) >= p.masks.size())
        Problem(what + ": mask " + std::to_string(m.mask_index) + " does not exist");
      std::vector<uint8_t> head;
      CheckStream(source, what, loc, clip ? &head : nullptr);
      // If the stream failed before yielding any bytes, the clip header is not read.
      if (clip && !head.empty()) Clip(what, head);
    }
  }

  // What a clip's header says, which the player needs to show it.
  void Clip(const std::string& what, const std::vector<uint8_t>& head) {
    const std::optional<ClipInfo> info = ReadClipInfo(head);
    if (!info) {
      Warning(what + ": no AVI or MPEG header in the clip's first bytes; the player may not play it");
      return;
    }
    out_ << "      " << info->format << " clip, " << info->width << " x " << info->height;
    // Milliseconds are shown in seconds with one decimal, truncated: 12345 prints "12.3 s".
    if (info->duration_ms) out_ << ", " << *info->duration_ms / 1000 << "." << *info->duration_ms % 1000 / 100 << " s";
    out_ << "\n";
  }

  void Masks(ByteSource& source, const Payload& p) {
    out_ << "\nmasks (" << p.masks.size() << "):\n";
    for (size_t k = 0; k < p.masks.size(); ++k) {
      const MaskItem& m = p.masks[k];
      const ItemLocation loc = p.MaskLocation(k);
      // Format 0 is BMP, 1 is PNG, and every other value is shown as GIF.
      out_ << "  #" << k << "  " << (m.mask_format == 0 ? "BMP" : m.mask_format == 1 ? "PNG" : "GIF") << " at "
           << loc.position << ", " << loc.stored_size << " -> " << loc.uncompressed_size << " bytes\n";
      CheckStream(source, "mask " + std::to_string(k), loc);
    }
  }

  void Music(ByteSource& source, const Payload& p) {
    out_ << "\nmusic (" << p.music.size() << "):\n";
    for (size_t j = 0; j < p.music.size(); ++j) {
      const MediaItem& m = p.music[j];
      const ItemLocation loc = p.MusicLocation(j);
      out_ << "  #" << j << "  " << std::left << std::setw(6) << Shown(m.ext) << std::right << " at "
           << loc.position << ", " << loc.stored_size << " -> " << loc.uncompressed_size << " bytes, "
           << KindName(m.ext) << "\n";
      const std::string what = "track " + std::to_string(j);
      CheckExt(what, m.ext);
      CheckStream(source, what, loc);
    }
  }

  void Background(ByteSource& source, const Payload& p) {
    out_ << "\nbackground: ";
    if (!p.HasBackground()) {
      out_ << "none\n";
      return;
    }
    const ItemLocation loc = p.BackgroundLocation();
    out_ << Shown(p.header.background_ext) << " at " << loc.position << ", " << loc.stored_size << " -> "
         << loc.uncompressed_size << " bytes\n";
    CheckExt("background", p.header.background_ext);
    CheckStream(source, "background", loc);
  }

  void Preview(ByteSource& source, const Payload& p) {
    out_ << "preview: ";
    if (!p.HasPreview()) {
      out_ << "none\n";
      return;
    }
    const ItemLocation loc = p.PreviewLocation();
    // The preview is not inflated. Its stored bytes are read directly, so only its stored size is
    // shown.
    out_ << "at " << loc.position << ", " << loc.stored_size << " bytes\n";
    uint8_t head[2] = {};
    // This ensures the two bytes read next lie inside the stored preview.
    if (loc.stored_size < 2) {
      Problem("preview: too short for a picture");
      return;
    }
    source.ReadAt(loc.position, head);
    // A Windows bitmap starts with the bytes 'B' 'M'.
    if (head[0] != 'B' || head[1] != 'M') Problem("preview: not a Windows bitmap");
  }

  std::filesystem::path saver_;
  std::ostream& out_;
  InspectResult result_;
};

}  // namespace

InspectResult InspectSaver(const std::filesystem::path& saver, std::ostream& out) {
  // The Inspector lives only for this call. Its result is the counts gathered by Run.
  return Inspector(saver, out).Run();
}

}  // namespace lf::author
