#pragma once
// JPEGs made in memory for the benchmarks. MakePhotoJpeg: a photograph-like
// picture of gradients, hard-edged tiles and noise of ±`grain`. At
// 6000 × 4000 and quality 90, grain 4 gives about 3.7 MB and grain 16 (a
// grainy photograph) 7.4 MB, where Huffman decoding takes most of the time
// whatever the scale. MakeCameraJpeg: a picture like a camera's, whose
// entropy-coded data deflate finds little to take from, unlike the tiles and
// patterns of MakePhotoJpeg.

#include <cstdio>  // jpeglib.h needs FILE first
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace lf::bench {

// Rows of `components` samples per pixel in `space`, each written by
// `fill_row(y, samples)`; `setup(cinfo)` changes the compressor's settings
// after their defaults (quality, scans).
template <typename Setup, typename FillRow>
std::vector<uint8_t> MakeJpeg(int width, int height, int components, J_COLOR_SPACE space, Setup&& setup,
                              FillRow&& fill_row) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  setup(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * size_t(components));
  while (cinfo.next_scanline < cinfo.image_height) {
    fill_row(static_cast<int>(cinfo.next_scanline), row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

inline std::vector<uint8_t> MakePhotoJpeg(int width, int height, int grain, int quality, uint32_t seed) {
  uint32_t noise = seed;
  return MakeJpeg(
      width, height, 3, JCS_RGB, [&](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, quality, TRUE); },
      [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x) {
          noise = noise * 1664525u + 1013904223u;
          const int n = static_cast<int>(noise % uint32_t(2 * grain + 1)) - grain;
          const bool tile = ((x / 150) + (y / 110)) % 3 == 0;
          const int r = x * 255 / width + n;
          const int g = tile ? 220 - y * 200 / height : y * 255 / height + n / 2;
          const int b = ((x ^ y) & 0x3F) * 3 + n;
          row[3 * size_t(x)] = static_cast<uint8_t>(std::clamp(r, 0, 255));
          row[3 * size_t(x) + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
          row[3 * size_t(x) + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
      });
}

// Smooth random shapes at several scales in each colour (value noise on a
// lattice, blended bilinearly), with grain of ±`grain` on every pixel; quality
// 92 with 2 x 2 chroma subsampling, as cameras store them. Each seed gives
// other content.
inline std::vector<uint8_t> MakeCameraJpeg(int width, int height, int grain, uint32_t seed) {
  constexpr int kScales[] = {700, 160, 36, 9};
  constexpr int kWeights[] = {120, 60, 40, 24};
  struct Lattice {
    int cell, columns;
    std::vector<float> values;
  };
  uint32_t state = seed * 2654435761u + 1;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<Lattice> lattices;
  for (int c = 0; c < 3; ++c) {
    for (size_t s = 0; s < std::size(kScales); ++s) {
      Lattice l{kScales[s], width / kScales[s] + 2, {}};
      l.values.resize(size_t(l.columns) * size_t(height / kScales[s] + 2));
      for (float& v : l.values) v = static_cast<float>(next() % 1000) / 1000.0f - 0.5f;
      lattices.push_back(std::move(l));
    }
  }
  std::vector<float> sum(size_t(width) * 3);
  return MakeJpeg(
      width, height, 3, JCS_RGB, [](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, 92, TRUE); },
      [&](int y, uint8_t* row) {
        for (int c = 0; c < 3; ++c) {
          for (int x = 0; x < width; ++x) sum[size_t(x) * 3 + size_t(c)] = 128.0f;
          for (size_t s = 0; s < std::size(kScales); ++s) {
            const Lattice& l = lattices[size_t(c) * std::size(kScales) + s];
            const int ly = y / l.cell;
            const float fy = static_cast<float>(y % l.cell) / static_cast<float>(l.cell);
            const float* top = &l.values[size_t(ly) * size_t(l.columns)];
            const float* bottom = top + l.columns;
            for (int x = 0; x < width; ++x) {
              const int lx = x / l.cell;
              const float fx = static_cast<float>(x % l.cell) / static_cast<float>(l.cell);
              const float upper = top[lx] + (top[lx + 1] - top[lx]) * fx;
              const float lower = bottom[lx] + (bottom[lx + 1] - bottom[lx]) * fx;
              sum[size_t(x) * 3 + size_t(c)] += static_cast<float>(kWeights[s]) * (upper + (lower - upper) * fy);
            }
          }
        }
        for (size_t i = 0; i < size_t(width) * 3; ++i) {
          const int n = static_cast<int>(next() % uint32_t(2 * grain + 1)) - grain;
          row[i] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(sum[i])) + n, 0, 255));
        }
      });
}

}  // namespace lf::bench
