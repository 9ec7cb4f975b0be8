#pragma once
// Inflating one stored zlib stream straight from its file, in fixed-size
// pieces: memory does not grow with the item's size.

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>

#include "base/cancel.h"
#include "payload/byte_source.h"

namespace lf {

// An item could not be extracted: a damaged or missing zlib stream (the
// message carries zlib's text), an item outside the file, a refused name or
// size, or a target that cannot be written.
class ExtractError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kInflatePiece = 64 * 1024;

struct InflateResult {
  int64_t produced = 0;
  bool stream_ended = false;  // the zlib stream's end (and check) was reached
};

using InflateSink = std::function<void(std::span<const uint8_t>)>;

// Inflates the stream stored in [position, position + stored_size) of
// `source` and hands the output to `sink` in pieces of at most kInflatePiece
// bytes. Stops when `limit` bytes have been produced, when the stream ends
// (bytes after it are ignored) or when the stored bytes are used up (a stream
// cut short gives what it held). Throws ExtractError for stored bytes outside
// the source, for a damaged stream, and for stored bytes that produce nothing
// before they run out. A cancelled `cancel` ends it with Abandoned before the
// next piece.
InflateResult InflateStream(ByteSource& source, int64_t position, int64_t stored_size, int64_t limit,
                            const InflateSink& sink, const CancelToken* cancel = nullptr);

}  // namespace lf
