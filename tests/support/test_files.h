#pragma once
// Scratch folders and file helpers for tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lf::test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// The bytes of a 24-bit bottom-up Windows bitmap whose pixel (x, y), counted
// from the top, has the colour `rgb(x, y)` (0xRRGGBB).
std::vector<uint8_t> Bmp24File(int32_t w, int32_t h, const std::function<uint32_t(int32_t x, int32_t y)>& rgb);

}  // namespace lf::test
