#pragma once
// The costliest JPEG the decoder's limits let through, made in memory for
// the benchmarks: a small progressive file (about 130 KiB) that declares
// 8000 × 8000 grey pixels in 100 scans (the most a file may have), each of
// which is a pass over every block, before 64 megapixels are written out.

#include <cstring>
#include <vector>

#include "bench/photo_jpeg.h"

namespace lf::bench {

inline std::vector<uint8_t> MakeHostileJpeg() {
  constexpr int kSide = 8000;
  // One DC scan; then the first 49 AC coefficients each in a first and a
  // refining scan, and the rest in one: 100 scans.
  static jpeg_scan_info scans[100];
  int n = 0;
  scans[n++] = {1, {0}, 0, 0, 0, 0};
  for (int k = 1; k <= 49; ++k) {
    scans[n++] = {1, {0}, k, k, 0, 1};
    scans[n++] = {1, {0}, k, k, 1, 0};
  }
  scans[n++] = {1, {0}, 50, 63, 0, 0};
  return MakeJpeg(
      kSide, kSide, 1, JCS_GRAYSCALE,
      [&](jpeg_compress_struct& cinfo) {
        cinfo.scan_info = scans;
        cinfo.num_scans = n;
      },
      [](int, uint8_t* row) { std::memset(row, 128, kSide); });
}

}  // namespace lf::bench
