/*
 * Keeps the bounds check in the base class: ReadAt tests each request with Contains before calling
 * the derived DoRead, so FileSource and MemorySource read without checks of their own.
 */
#include "payload/byte_source.h"

#include <cstring>

#include "payload/path_text.h"

namespace lf {

bool ByteSource::Contains(int64_t position, int64_t length) const {
  // Compares length with size() - position instead of adding, so no sum can overflow: position 10
  // and length INT64_MAX in a 100-byte source fail because 90 < length.
  return position >= 0 && length >= 0 && position <= size() && length <= size() - position;
}

void ByteSource::ReadAt(int64_t position, std::span<uint8_t> out) {
  const auto length = static_cast<int64_t>(out.size());
  if (!Contains(position, length))
    throw SourceError("read of " + std::to_string(length) + " bytes at " + std::to_string(position) +
                      " leaves the file of " + std::to_string(size()) + " bytes");
  // An empty read never reaches DoRead, so its position may equal size().
  if (length > 0) DoRead(position, out);
}

FileSource::FileSource(const std::filesystem::path& file) : in_(file, std::ios::binary) {
  if (!in_) throw SourceError("cannot open " + PathText(file));
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  if (!in_ || end < 0) throw SourceError("cannot read the length of " + PathText(file));
  size_ = static_cast<int64_t>(end);
}

void FileSource::DoRead(int64_t position, std::span<uint8_t> out) {
  // Clears eof or fail flags left by an earlier read, which would otherwise make seekg and read do
  // nothing.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(position), std::ios::beg);
  in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!in_ || in_.gcount() != static_cast<std::streamsize>(out.size()))
    throw SourceError("read of " + std::to_string(out.size()) + " bytes at " + std::to_string(position) +
                      " failed");
}

void MemorySource::DoRead(int64_t position, std::span<uint8_t> out) {
  // Bounds were checked by ReadAt, which alone calls this.
  std::memcpy(out.data(), bytes_.data() + position, out.size());
}

}  // namespace lf
