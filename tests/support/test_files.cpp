/*
 * Gives each test a private folder under the system's temporary folder, with a name made of a
 * random number and a counter, which is removed with its contents on destruction. Also reads and
 * writes whole files as bytes, throwing std::runtime_error when a file cannot be opened or
 * written, and builds 24-bit BMP files in memory.
 */
#include "support/test_files.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace lf::test {

ScratchDir::ScratchDir() {
  // The counter is shared by every ScratchDir in the process, and the random number keeps separate
  // processes apart. create_directory returns false for a name already taken, so a clash just
  // tries another name, up to 100 times, before throwing.
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("lf-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<uint8_t> Bmp24File(int32_t w, int32_t h, const std::function<uint32_t(int32_t x, int32_t y)>& rgb) {
  // Each row is padded to a multiple of four bytes: w = 5 needs 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const int32_t stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> out(54 + static_cast<size_t>(stride) * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  // The offset 54 is the 14-byte file header plus the 40-byte info header. The positive height
  // written at offset 22 marks the rows as stored bottom-up.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  for (int32_t y = 0; y < h; ++y) {
    // Rows are stored bottom-up.
    uint8_t* row = &out[54 + static_cast<size_t>(h - 1 - y) * stride];
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      // The bytes go blue, green, red: the low byte of 0xRRGGBB comes first.
      row[3 * x] = static_cast<uint8_t>(c);
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return out;
}

}  // namespace lf::test
