/*
 * Writes a screen saver file: a byte-for-byte copy of the program, then a payload. The payload
 * holds compressed image and mask data, preview, banner, the image and mask tables, background, a
 * music section, extra strings, a header and a marker. Everything goes to a ".part" file beside
 * the output, which is renamed onto the output only after a clean close and deleted on any
 * exception. Output tracks the position and refuses to grow past kMaxFileLength, which keeps every
 * offset in 32 bits. Steps reports progress and lets a callback replace a picture before it is
 * written.
 */
#include "payload/writer.h"

#include <zlib.h>

#include <fstream>
#include <random>

#include "payload/extract.h"
#include "payload/path_text.h"

namespace lf {

namespace {

// The size of each file read and of each deflate output chunk.
constexpr size_t kPiece = 256 * 1024;

[[noreturn]] void Fail(const std::string& label, const std::string& what) {
  throw PayloadWriteError(label.empty() ? what : label + ": " + what);
}

// Error messages name the item by its explicit label, then by its file path, then as "item".
std::string LabelOf(const ItemData& d) {
  if (!d.label.empty()) return d.label;
  if (!d.file.empty()) return PathText(d.file);
  return "item";
}

// The output file with its running length, kept below 2 GiB.
class Output {
 public:
  explicit Output(const std::filesystem::path& file) : file_(file), out_(file, std::ios::binary | std::ios::trunc) {
    if (!out_) Fail(PathText(file), "cannot create the file");
  }
  int64_t pos() const { return pos_; }

  void Write(std::span<const uint8_t> bytes, const std::string& label) {
    // Compares against the remaining room rather than adding, so pos_ + size can't overflow.
    if (static_cast<int64_t>(bytes.size()) > kMaxFileLength - pos_)
      Fail(label, "the screen saver would reach 2 GiB, more than the format can address");
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out_) Fail(PathText(file_), "cannot write (is the disk full?)");
    pos_ += static_cast<int64_t>(bytes.size());
  }

  void Overwrite(int64_t at, std::span<const uint8_t> bytes) {
    // Returns to the end afterwards so later writes append. pos_ is unchanged because these bytes
    // replace bytes already counted.
    out_.seekp(static_cast<std::streamoff>(at));
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out_.seekp(0, std::ios::end);
    if (!out_) Fail(PathText(file_), "cannot write");
  }

  void Close() {
    out_.close();
    if (!out_) Fail(PathText(file_), "cannot write (is the disk full?)");
  }

 private:
  std::filesystem::path file_;
  std::ofstream out_;
  int64_t pos_ = 0;
};

// Hands the content of `d` to `take` in pieces.
template <class Take>
void ReadContent(const ItemData& d, Take&& take) {
  if (d.file.empty()) {
    take(std::span<const uint8_t>(d.bytes));
    return;
  }
  std::ifstream in(d.file, std::ios::binary);
  if (!in) Fail(LabelOf(d), "cannot open the file");
  std::vector<uint8_t> buffer(kPiece);
  // The short final read still hands over its bytes. Afterwards eof tells a normal end from a read
  // error.
  while (in) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<size_t>(in.gcount());
    if (n > 0) take(std::span<const uint8_t>(buffer.data(), n));
  }
  if (!in.eof()) Fail(LabelOf(d), "cannot read the file");
}

struct Written {
  int64_t start = 0;
  int64_t stored = 0;
  int64_t uncompressed = 0;
};

Written WriteAsIs(Output& out, const ItemData& d) {
  Written w{out.pos(), 0, 0};
  const std::string label = LabelOf(d);
  ReadContent(d, [&](std::span<const uint8_t> piece) { out.Write(piece, label); });
  w.stored = out.pos() - w.start;
  // A stored item is already compressed, so its uncompressed size comes from the item; otherwise
  // both sizes are the bytes copied.
  w.uncompressed = d.stored ? d.uncompressed_size : w.stored;
  return w;
}

Written WriteCompressed(Output& out, const ItemData& d) {
  if (d.stored) return WriteAsIs(out, d);
  const std::string label = LabelOf(d);
  Written w{out.pos(), 0, 0};
  z_stream z{};
  if (deflateInit(&z, d.deflate_level) != Z_OK) Fail(label, "cannot start compressing");
  // Calls deflateEnd on every exit, including the throws from Fail and from Output.
  struct End {
    z_stream* z;
    ~End() { deflateEnd(z); }
  } end{&z};
  std::vector<uint8_t> buffer(kPiece);
  auto pump = [&](int flush) {
    int rc;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) Fail(label, "compression failed");
      out.Write({buffer.data(), buffer.size() - z.avail_out}, label);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  };
  ReadContent(d, [&](std::span<const uint8_t> piece) {
    w.uncompressed += static_cast<int64_t>(piece.size());
    // The running total is checked after each piece, so an oversized file fails before it is read
    // to the end.
    if (w.uncompressed > kMaxUncompressedSize) Fail(label, "larger than 1 GiB, the most one item may hold");
    // deflate takes at most 4 GiB at a time; pieces are far smaller.
    z.next_in = const_cast<Bytef*>(piece.data());
    z.avail_in = static_cast<uInt>(piece.size());
    pump(Z_NO_FLUSH);
  });
  // Clears the input pointer, which still refers to the last piece handed over by ReadContent.
  z.next_in = nullptr;
  z.avail_in = 0;
  pump(Z_FINISH);
  w.stored = out.pos() - w.start;
  return w;
}

// Output refuses to go past kMaxFileLength, so every position, and every difference of positions
// passed here, fits.
int32_t Narrow(int64_t v) { return static_cast<int32_t>(v); }  // checked by Output: every value < 2 GiB

std::filesystem::path PartFileFor(const std::filesystem::path& output) {
  auto name = output.filename();
  // A random suffix keeps two writers aimed at the same output off each other's part file, as in
  // "saver.scr.part12345".
  name += ".part" + std::to_string(std::random_device{}());
  return output.parent_path() / name;
}

// The content's size as given: a file's size, or the bytes held.
uint64_t ContentBytes(const ItemData& d) {
  if (d.file.empty()) return d.bytes.size();
  std::error_code ec;
  const auto size = std::filesystem::file_size(d.file, ec);
  // An unreadable size counts as 0; it only affects the progress totals.
  return ec ? 0 : static_cast<uint64_t>(size);
}

// Hands out the items in the order written, each with its progress report
// and, for pictures, made ready first.
class Steps {
 public:
  Steps(const std::filesystem::path& program, const PayloadSpec& spec, const WriteProgressFn& progress,
        const PrepareItemFn& prepare)
      : progress_(progress), prepare_(prepare) {
    // One step for the program, one for each item, and one for each optional picture that is
    // present.
    step_.total = 1 + spec.images.size() + spec.masks.size() + spec.music.size() + (spec.preview ? 1 : 0) +
                  (spec.banner ? 1 : 0) + (spec.background ? 1 : 0);
    if (!progress_) return;
    // Byte totals need file sizes, so they are gathered only when someone listens.
    step_.bytes_total = ContentBytes(ItemData::FromFile(program));
    for (const auto& m : spec.images) step_.bytes_total += ContentBytes(m.data);
    for (const auto& m : spec.masks) step_.bytes_total += ContentBytes(m.data);
    for (const auto& m : spec.music) step_.bytes_total += ContentBytes(m.data);
    for (const auto* d : {&spec.preview, &spec.banner, &spec.background})
      if (*d) step_.bytes_total += ContentBytes(**d);
  }

  // Reports that `d` is next.
  void Start(const ItemData& d) {
    if (!progress_) return;
    step_.label = LabelOf(d);
    // Reports before the item is written, with the counts of the items already finished; the first
    // call reports 0 done.
    progress_(step_);
    ++step_.done;
    step_.bytes_done += ContentBytes(d);
  }

  // Reports `d` and hands it, made ready where it is a picture, to `write`.
  template <class Write>
  auto Picture(const ItemData& d, std::string& ext, Write&& write) {
    Start(d);
    // The prepare callback may change `ext` through the reference; returning nullopt writes the
    // item as given.
    if (prepare_)
      if (std::optional<ItemData> ready = prepare_(d, ext)) return write(*ready);
    return write(d);
  }

 private:
  const WriteProgressFn& progress_;
  const PrepareItemFn& prepare_;
  WriteProgress step_;
};

PayloadLayout WriteAll(Output& out, const std::filesystem::path& program, const PayloadSpec& spec,
                       const WriteProgressFn& progress, const PrepareItemFn& prepare) {
  Steps steps(program, spec, progress, prepare);
  PayloadLayout at;
  PayloadHeader h = spec.header;
  const ItemData program_data = ItemData::FromFile(program);
  steps.Start(program_data);
  WriteAsIs(out, program_data);
  at.payload_start = out.pos();
  // Every offset in the image and mask tables and every header size is measured from here, just
  // after the program bytes.
  const int64_t p = at.payload_start;

  std::vector<MediaItem> images;
  for (const auto& m : spec.images) {
    MediaItem r = m.record;
    const Written w = steps.Picture(m.data, r.ext, [&](const ItemData& d) { return WriteCompressed(out, d); });
    r.start = Narrow(w.start - p);
    r.stored_size = Narrow(w.stored);
    r.uncompressed_size = Narrow(w.uncompressed);
    images.push_back(std::move(r));
  }
  std::vector<MaskItem> masks;
  for (const auto& m : spec.masks) {
    steps.Start(m.data);
    const Written w = WriteCompressed(out, m.data);
    MaskItem r = m.record;
    r.start = Narrow(w.start - p);
    r.stored_size = Narrow(w.stored);
    r.uncompressed_size = Narrow(w.uncompressed);
    masks.push_back(r);
  }
  at.preview = out.pos();
  // Spans the image and mask data together, from the payload start up to the preview.
  h.item_data_size = Narrow(at.preview - p);
  if (spec.preview) {
    steps.Start(*spec.preview);
    WriteAsIs(out, *spec.preview);
  }
  at.banner = out.pos();
  // Each section size is the gap between consecutive positions, so an absent preview or banner
  // gives 0.
  h.preview_size = Narrow(at.banner - at.preview);
  if (spec.banner) {
    steps.Start(*spec.banner);
    WriteAsIs(out, *spec.banner);
  }
  at.image_table = out.pos();
  h.banner_size = Narrow(at.image_table - at.banner);
  // EncodeMediaItem signals a field too long by throwing length_error; it is turned into
  // PayloadWriteError naming the item's extension.
  for (const auto& r : images) {
    try {
      out.Write(EncodeMediaItem(r), "image table");
    } catch (const std::length_error& e) {
      Fail("item " + r.ext, e.what());
    }
  }
  at.mask_table = out.pos();
  h.image_count = Narrow(static_cast<int64_t>(images.size()));
  h.image_table_size = Narrow(at.mask_table - at.image_table);
  for (const auto& r : masks) out.Write(EncodeMaskItem(r), "mask table");
  at.background = out.pos();
  h.mask_count = Narrow(static_cast<int64_t>(masks.size()));
  h.mask_table_size = Narrow(at.background - at.mask_table);
  h.background_uncompressed_size = 0;
  if (spec.background) {
    // Picture may change the background's extension in the header before the data is written.
    const Written w = steps.Picture(*spec.background, h.background_ext,
                                    [&](const ItemData& d) { return WriteCompressed(out, d); });
    h.background_uncompressed_size = Narrow(w.uncompressed);
  }
  at.music = out.pos();
  h.background_size = Narrow(at.music - at.background);

  // The music table comes first in its section but its starts are known only
  // once the tracks are written: reserve it, then fill it in.
  std::vector<uint8_t> table(spec.music.size() * static_cast<size_t>(kMediaItemSize), 0);
  out.Write(table, "music table");
  std::vector<MediaItem> music;
  for (const auto& m : spec.music) {
    steps.Start(m.data);
    const Written w = WriteCompressed(out, m.data);
    MediaItem r = m.record;
    // Starts are relative to the music section, whose table is part of it. With two tracks the
    // table takes 2 × kMediaItemSize bytes, so the first track starts at that value.
    r.start = Narrow(w.start - at.music);
    r.stored_size = Narrow(w.stored);
    r.uncompressed_size = Narrow(w.uncompressed);
    music.push_back(std::move(r));
  }
  for (size_t j = 0; j < music.size(); ++j) {
    try {
      const auto bytes = EncodeMediaItem(music[j]);
      std::copy(bytes.begin(), bytes.end(), table.begin() + static_cast<ptrdiff_t>(j * bytes.size()));
    } catch (const std::length_error& e) {
      Fail("track " + music[j].ext, e.what());
    }
  }
  // Overwrite puts the filled table over the zeros without changing the position or length.
  out.Overwrite(at.music, table);
  at.extra_data = out.pos();
  h.music_count = Narrow(static_cast<int64_t>(music.size()));
  h.music_section_size = Narrow(at.extra_data - at.music);

  // Each string is written as a 2-byte length followed by its bytes, for every one of the
  // kExtraStringCount slots, empty ones included.
  for (int i = 0; i < kExtraStringCount; ++i) {
    const std::string& s = spec.extra.strings[static_cast<size_t>(i)];
    if (s.size() > kExtraStringMax)
      Fail(std::string(ExtraStringName(i)), "longer than 65,535 characters, the most a string can hold");
    uint8_t length[2];
    StoreU16(length, static_cast<uint16_t>(s.size()));
    out.Write(length, "strings");
    out.Write({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, "strings");
  }
  at.extra_data_end = out.pos();
  // The header follows the strings directly and the marker follows the header. Their sizes are
  // fixed, so the final length is known before they are written.
  at.header = out.pos();
  at.marker = at.header + kHeaderSize;
  at.file_length = at.marker + kMarkerSize;
  // The check happens here because payload_size must be known before the header that holds it is
  // encoded.
  if (at.file_length > kMaxFileLength) Fail("payload", "the screen saver would reach 2 GiB");
  h.payload_size = Narrow(at.file_length - p);
  HeaderBytes header_bytes;
  try {
    header_bytes = EncodeHeader(h);
  } catch (const std::length_error& e) {
    Fail("background", e.what());
  }
  out.Write(header_bytes, "header");
  out.Write({reinterpret_cast<const uint8_t*>(kPayloadMarker.data()), kPayloadMarker.size()}, "marker");
  return at;
}

}  // namespace

ItemData ItemData::FromFile(std::filesystem::path file) {
  ItemData d;
  d.file = std::move(file);
  return d;
}

ItemData ItemData::FromBytes(std::vector<uint8_t> bytes, std::string label) {
  ItemData d;
  d.bytes = std::move(bytes);
  d.label = std::move(label);
  return d;
}

ItemData ItemData::Stored(std::vector<uint8_t> bytes, int64_t uncompressed_size, std::string label) {
  ItemData d = FromBytes(std::move(bytes), std::move(label));
  d.stored = true;
  d.uncompressed_size = uncompressed_size;
  return d;
}

PayloadLayout WritePayload(const std::filesystem::path& program, const std::filesystem::path& output,
                           const PayloadSpec& spec, const WriteProgressFn& progress, const PrepareItemFn& prepare) {
  std::error_code ec;
  // When the output doesn't exist yet, equivalent fails through `ec` and returns false, so writing
  // goes ahead.
  if (std::filesystem::equivalent(program, output, ec))
    Fail(PathText(output), "the output would replace the program file it is made from");
  const auto part = PartFileFor(output);
  try {
    // Output lives inside the try, so unwinding closes its stream before the catch deletes the
    // part file.
    Output out(part);
    PayloadLayout layout = WriteAll(out, program, spec, progress, prepare);
    out.Close();
    // The rename replaces any existing output file. A failed rename also ends in the catch, which
    // deletes the part file.
    std::filesystem::rename(part, output, ec);
    if (ec) Fail(PathText(output), "cannot create the file: " + ec.message());
    return layout;
  } catch (...) {
    std::filesystem::remove(part, ec);
    throw;
  }
}

}  // namespace lf
