#pragma once
// Random-access reading of a payload's bytes, from a file or from memory.
//
// Every read names its position and length; a read that does not lie wholly
// inside the source throws, so nothing is ever read outside it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <vector>

namespace lf {

// A read that failed or left the source.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int64_t size() const = 0;
  // Fills `out` with the bytes at `position`; throws SourceError when
  // [position, position + out.size()) is not inside the source.
  void ReadAt(int64_t position, std::span<uint8_t> out);
  // True when [position, position + length) lies inside the source.
  bool Contains(int64_t position, int64_t length) const;

 protected:
  virtual void DoRead(int64_t position, std::span<uint8_t> out) = 0;
};

// A file opened for reading. Its length is taken once, when it is opened.
class FileSource final : public ByteSource {
 public:
  // Throws SourceError when the file cannot be opened.
  explicit FileSource(const std::filesystem::path& file);
  int64_t size() const override { return size_; }

 private:
  void DoRead(int64_t position, std::span<uint8_t> out) override;

  std::ifstream in_;
  int64_t size_ = 0;
};

// Bytes in memory; the caller keeps them alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  explicit MemorySource(std::vector<uint8_t>&&) = delete;  // would not outlive the source
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }

 private:
  void DoRead(int64_t position, std::span<uint8_t> out) override;

  std::span<const uint8_t> bytes_;
};

}  // namespace lf
