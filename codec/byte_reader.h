#pragma once
// Bounds-checked little-endian reads from a file image. Offsets are 64-bit
// so that sums of header fields cannot wrap before they are checked.

#include <cstdint>
#include <span>

#include "codec/decoders.h"

namespace lf::codec {

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> data, const char* format) : data_(data), format_(format) {}

  uint64_t size() const { return data_.size(); }
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  void Require(uint64_t offset, uint64_t count, const char* what) const {
    if (!Has(offset, count)) Fail(format_, what);
  }

  // The bytes from `offset`; only after Require() covered them.
  const uint8_t* At(uint64_t offset) const { return data_.data() + offset; }

  uint8_t U8(uint64_t offset) const {
    Require(offset, 1, "truncated header");
    return data_[offset];
  }
  uint16_t U16(uint64_t offset) const {
    Require(offset, 2, "truncated header");
    return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  uint32_t U32(uint64_t offset) const {
    Require(offset, 4, "truncated header");
    return uint32_t{data_[offset]} | (uint32_t{data_[offset + 1]} << 8) |
           (uint32_t{data_[offset + 2]} << 16) | (uint32_t{data_[offset + 3]} << 24);
  }
  int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }

 private:
  std::span<const uint8_t> data_;
  const char* format_;
};

}  // namespace lf::codec
