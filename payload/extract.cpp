/*
 * Writes one payload item from the program file into a file of its own, with ExtractItem choosing
 * between a plain copy and inflation. Plain copies stream pieces of kPlainCopyPiece bytes and
 * swallow every error, so a short or missing target is the only sign of one. Compressed items have
 * their declared sizes checked first, are inflated into a uniquely named part file beside the
 * target, and are renamed over the target only when complete. Their failures become ExtractError.
 * ItemFileName builds names only from extensions that IsSafeItemExtension accepts.
 */
#include "payload/extract.h"

#include <atomic>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "base/trace.h"
#include "payload/path_text.h"
#include "payload/private_files.h"

namespace lf {

namespace {

void ExtractPlain(const std::filesystem::path& source, const std::filesystem::path& target, int64_t position,
                  int64_t stored_size) {
  try {
    FileSource in(source);
    // A new file in the target's place: whatever had the name (a link
    // included) is not written through.
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    NewFile out(target);
    // A stored size of 0 takes in.size() as the count; from a later position, the Contains check
    // below ends the copy at the file's end.
    int64_t left = stored_size == 0 ? in.size() : stored_size;
    std::vector<uint8_t> buffer(kPlainCopyPiece);
    while (left > 0) {
      const auto n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
      // A piece past the source's end stops the copy without Close, keeping what was written so
      // far.
      if (!in.Contains(position, static_cast<int64_t>(n))) return;
      in.ReadAt(position, {buffer.data(), n});
      out.Write(buffer.data(), n);
      position += static_cast<int64_t>(n);
      left -= static_cast<int64_t>(n);
    }
    out.Close();
  } catch (const std::exception&) {
    // Plain copies report nothing; a short or missing target is the result.
  }
}

// A name beside `target` that no other extraction of this process uses.
std::filesystem::path PartFileFor(const std::filesystem::path& target) {
  // The counter keeps names apart within this process, and the random salt makes a clash with
  // another run's leftovers unlikely: photo.jpg gets photo.jpg.part<salt>-0, then -1.
  static std::atomic<uint32_t> counter{0};
  static const uint32_t salt = std::random_device{}();
  auto name = target.filename();
  name += ".part" + std::to_string(salt) + "-" + std::to_string(counter++);
  return target.parent_path() / name;
}

void ExtractCompressed(const std::filesystem::path& source, const std::filesystem::path& target,
                       int64_t position, int64_t stored_size, int64_t uncompressed_size) {
  // The declared size is checked before the file is even opened, so no output is made for a
  // refused item.
  if (uncompressed_size < 0 || uncompressed_size > kMaxUncompressedSize)
    throw ExtractError("refused: an uncompressed size of " + std::to_string(uncompressed_size) +
                       " bytes is outside 0 to 1 GiB");
  // optional lets the constructor's SourceError become ExtractError while the source outlives the
  // try.
  std::optional<FileSource> in;
  try {
    in.emplace(source);
  } catch (const SourceError& e) {
    throw ExtractError(e.what());
  }
  // The stored bytes must lie wholly inside the program file before any output exists.
  if (!in->Contains(position, stored_size))
    throw ExtractError("the item's " + std::to_string(stored_size) + " stored bytes at " +
                       std::to_string(position) + " lie outside the file");

  const auto part = PartFileFor(target);
  std::optional<NewFile> out;
  try {
    out.emplace(part);
  } catch (const std::system_error&) {
    throw ExtractError("cannot create " + PathText(target));
  }
  try {
    // Write failures inside the callback are thrown again as ExtractError naming the target.
    InflateStream(*in, position, stored_size, uncompressed_size, [&](std::span<const uint8_t> piece) {
      try {
        out->Write(piece.data(), piece.size());
      } catch (const std::system_error&) {
        throw ExtractError("cannot write " + PathText(target));
      }
    });
    try {
      out->Close();
    } catch (const std::system_error&) {
      throw ExtractError("cannot write " + PathText(target));
    }
    std::error_code ec;
    // The rename comes only after a successful Close, so the target is the old file or the
    // complete new one.
    std::filesystem::rename(part, target, ec);
    if (ec) throw ExtractError("cannot create " + PathText(target) + ": " + ec.message());
  } catch (...) {
    // Closing the part file first releases its handle before it is removed.
    out.reset();
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    throw;
  }
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

void ExtractItem(const std::filesystem::path& source, const std::filesystem::path& target, bool compressed,
                 int64_t position, int64_t stored_size, int64_t uncompressed_size) {
  // Plain items report nothing, so callers learn of a failure only from the target itself.
  if (!compressed) {
    Trace("Loading from file, Position=" + std::to_string(position) + ", Size=" + std::to_string(stored_size));
    ExtractPlain(source, target, position, stored_size);
    return;
  }
  Trace("Loading from compressed stream, Position=" + std::to_string(position) + ", Size=" +
        std::to_string(stored_size) + ", UncompressedSize=" + std::to_string(uncompressed_size));
  ExtractCompressed(source, target, position, stored_size, uncompressed_size);
}

bool IsSafeItemExtension(std::string_view ext) {
  // Example: ".jpg" and ".jpeg" pass, while ".jpeg1" (6 characters), "jpg" and ".j/g" fail.
  if (ext.size() < 2 || ext.size() > 5 || ext[0] != '.') return false;
  for (char c : ext.substr(1))
    if (!IsAsciiAlnum(c)) return false;
  return true;
}

std::string ItemFileName(std::string_view stem, std::string_view ext) {
  if (!IsSafeItemExtension(ext)) {
    std::string shown;
    // Bytes outside printable ASCII show as ?, so the message stays readable.
    for (unsigned char c : ext) shown += (c >= 0x20 && c < 0x7F) ? std::string(1, static_cast<char>(c)) : "?";
    throw ExtractError("refused: the extension \"" + shown + "\" cannot be part of a file name");
  }
  // Only the extension is checked; the stem is used as given.
  return std::string(stem) + std::string(ext);
}

}  // namespace lf
