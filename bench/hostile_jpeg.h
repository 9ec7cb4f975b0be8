#pragma once
// The costliest JPEG the decoder's limits let through, made in memory for
// the benchmarks: a small progressive file (about 130 KiB) that declares
// 8000 × 8000 grey pixels in 100 scans (the most a file may have), each of
// which is a pass over every block, before 64 megapixels are written out.

#include <cstdio>  // jpeglib.h needs FILE first
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace lf::bench {

inline std::vector<uint8_t> MakeHostileJpeg() {
  constexpr int kSide = 8000;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = kSide;
  cinfo.image_height = kSide;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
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
  cinfo.scan_info = scans;
  cinfo.num_scans = n;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(kSide, 128);
  JSAMPROW rows[1] = {row.data()};
  while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, rows, 1);
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace lf::bench
