/*
 * Drives zlib over one stored stream, reading it from the source and writing its output through
 * two fixed buffers of kInflatePiece bytes, so memory stays the same for any item size. Inflater
 * owns the z_stream and ends it on every way out, throws included, and ZlibFailed turns a zlib
 * code and message into ExtractError. InflateStream refills input only after zlib has used the
 * previous piece, hands each output piece to the sink, and stops at the limit, at the stream's
 * end, or when zlib can make no more progress.
 */
#include "payload/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lf {

namespace {

[[noreturn]] void ZlibFailed(int code, const char* msg) {
  std::string text = zError(code);
  if (msg != nullptr && *msg != '\0') text += std::string(" (") + msg + ")";
  throw ExtractError(text);
}

// Owns one z_stream. The destructor calls inflateEnd, so a throw from the source, the sink or
// ZlibFailed inside the loop still frees zlib's state. Copying is deleted because two owners would
// end the same stream twice.
class Inflater {
 public:
  Inflater() {
    if (const int rc = inflateInit(&z_); rc != Z_OK) ZlibFailed(rc, z_.msg);
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream* operator->() { return &z_; }
  z_stream* get() { return &z_; }

 private:
  // Zero-initialised, so zalloc, zfree and opaque are null, which selects zlib's default
  // allocator, and the input is empty when inflateInit runs.
  z_stream z_{};
};

}  // namespace

InflateResult InflateStream(ByteSource& source, int64_t position, int64_t stored_size, int64_t limit,
                            const InflateSink& sink, const CancelToken* cancel) {
  if (!source.Contains(position, stored_size))
    throw ExtractError("the item's " + std::to_string(stored_size) + " stored bytes at " +
                       std::to_string(position) + " lie outside the file");
  InflateResult result;
  // The bounds check above still runs first, so a location outside the file is reported even when
  // nothing is to be inflated.
  if (limit <= 0) return result;

  std::vector<uint8_t> in(kInflatePiece);
  std::vector<uint8_t> out(kInflatePiece);
  Inflater z;
  int64_t next_in = position;
  int64_t left_in = stored_size;
  while (result.produced < limit) {
    ThrowIfCancelled(cancel);
    // Input is refilled only after zlib has used up the previous piece, because next_in points
    // into `in` and overwriting it earlier would lose unread bytes.
    if (z->avail_in == 0 && left_in > 0) {
      const auto n = static_cast<size_t>(std::min<int64_t>(left_in, static_cast<int64_t>(in.size())));
      source.ReadAt(next_in, {in.data(), n});
      next_in += static_cast<int64_t>(n);
      left_in -= static_cast<int64_t>(n);
      z->next_in = in.data();
      z->avail_in = static_cast<uInt>(n);
    }
    // The room is capped by what the limit still allows, so produced never passes limit. For
    // example, a limit of 100000 with 65536 already produced gives a room of 34464.
    const auto room = static_cast<uInt>(std::min<int64_t>(limit - result.produced, static_cast<int64_t>(out.size())));
    z->next_out = out.data();
    z->avail_out = room;
    const uInt had_in = z->avail_in;
    const int rc = inflate(z.get(), Z_NO_FLUSH);
    const uInt made = room - z->avail_out;
    if (made > 0) {
      sink({out.data(), made});
      result.produced += made;
    }
    if (rc == Z_STREAM_END) {
      result.stream_ended = true;
      break;
    }
    if (rc == Z_NEED_DICT) ZlibFailed(Z_DATA_ERROR, "a preset dictionary is not allowed");
    if (rc != Z_OK && rc != Z_BUF_ERROR) ZlibFailed(rc, z->msg);
    // No progress with every stored byte handed over: the stream was cut short.
    const bool stuck = made == 0 && z->avail_in == had_in;
    if (!stuck) continue;
    // Stuck with unread input, or with nothing produced at all, is an error. Stuck after every
    // stored byte has been read and some output made is a stream cut short, and the loop returns
    // what it gave.
    if (z->avail_in != 0 || left_in != 0 || result.produced == 0) ZlibFailed(Z_BUF_ERROR, nullptr);
    break;
  }
  return result;
}

}  // namespace lf
