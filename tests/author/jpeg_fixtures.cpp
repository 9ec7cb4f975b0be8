/*
 * Builds JPEG test files by driving libjpeg's compressor into a memory buffer. Size, sampling
 * factors, colour model, quality and scan count come from a JpegRecipe, and pixels come from its
 * colour function or a built-in ramp. LibjpegFile calls jpeg_set_defaults before overriding
 * sampling and scans, because that call resets them, and it installs a scan script only when
 * progressive scans are asked for. WithJunkBeforeEnd takes a finished file and puts filler bytes
 * ahead of its final end marker.
 */
#include "author/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <cstdlib>

#include <jpeglib.h>

namespace lf::author {

namespace {

// Each channel is a ramp wrapped to 0-255: red grows by 3 per column, green by 5 per row, and blue
// by 2 per step of x + y. For example, (10, 4) gives 0x463258.
uint32_t Ramps(int32_t x, int32_t y) {
  return static_cast<uint32_t>((40 + x * 3) & 0xFF) << 16 | static_cast<uint32_t>((30 + y * 5) & 0xFF) << 8 |
         static_cast<uint32_t>((60 + (x + y) * 2) & 0xFF);
}

// A DC scan of every component, then `scans - 1` AC scans of one
// component each, every component's 63 coefficients split into bands.
std::vector<jpeg_scan_info> ScanScript(int scans, int components) {
  // The value-initialized first entry keeps Ss, Se, Ah and Al at 0, which makes it a DC-only scan
  // of all components.
  std::vector<jpeg_scan_info> script(1);
  script[0].comps_in_scan = components;
  for (int c = 0; c < components; ++c) script[0].component_index[c] = c;
  const int ac_scans = scans - 1;
  for (int c = 0; c < components; ++c) {
    // AC scans are shared out so the first components get any remainder. For example, 8 scans over
    // 3 components leave 7 AC scans, split 3, 2, 2.
    const int bands = ac_scans / components + (c < ac_scans % components ? 1 : 0);
    for (int b = 0; b < bands; ++b) {
      jpeg_scan_info s{};
      s.comps_in_scan = 1;
      s.component_index[0] = c;
      // Bands cover coefficients 1 to 63 with no gap or overlap: 3 bands give 1-21, 22-42 and
      // 43-63. At 190 scans over 3 components each band holds a single coefficient.
      s.Ss = 1 + 63 * b / bands;
      s.Se = 63 * (b + 1) / bands;
      script.push_back(s);
    }
  }
  return script;
}

}  // namespace

std::vector<uint8_t> LibjpegFile(const JpegRecipe& r) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&c, &out, &out_size);
  c.image_width = static_cast<JDIMENSION>(r.width);
  c.image_height = static_cast<JDIMENSION>(r.height);
  c.input_components = r.cmyk ? 4 : 3;
  c.in_color_space = r.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, r.quality, TRUE);
  if (r.cmyk) {
    jpeg_set_colorspace(&c, JCS_CMYK);
    c.write_Adobe_marker = r.adobe_marker ? TRUE : FALSE;
  } else {
    for (int i = 0; i < 3; ++i) {
      c.comp_info[i].h_samp_factor = r.h[i];
      c.comp_info[i].v_samp_factor = r.v[i];
    }
  }
  std::vector<jpeg_scan_info> script;
  if (r.scans > 0) {
    // Each component needs at least one AC scan, so there must be more scans than components; 3
    // components need at least 4.
    EXPECT_GE(r.scans, c.num_components + 1);
    script = ScanScript(r.scans, c.num_components);
    // libjpeg keeps only this pointer, so `script` must stay alive until compression finishes,
    // which this function's scope ensures.
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&c, TRUE);
  const auto rgb = r.rgb ? r.rgb : Ramps;
  std::vector<JSAMPLE> row(static_cast<size_t>(r.width) * static_cast<size_t>(c.input_components));
  for (int32_t y = 0; y < r.height; ++y) {
    JSAMPLE* p = row.data();
    for (int32_t x = 0; x < r.width; ++x) {
      const uint32_t colour = rgb(x, y);
      const auto red = static_cast<JSAMPLE>(colour >> 16), green = static_cast<JSAMPLE>(colour >> 8),
                 blue = static_cast<JSAMPLE>(colour);
      // With Adobe's marker the inks are stored inverted, so the RGB bytes go in as they are with
      // K at 255 (no black); without it, each ink is 255 minus its channel and K is 0.
      if (!r.cmyk) {
        *p++ = red, *p++ = green, *p++ = blue;
      } else if (r.adobe_marker) {  // inverted inks, no black
        *p++ = red, *p++ = green, *p++ = blue, *p++ = 255;
      } else {
        *p++ = static_cast<JSAMPLE>(255 - red), *p++ = static_cast<JSAMPLE>(255 - green),
        *p++ = static_cast<JSAMPLE>(255 - blue), *p++ = 0;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // jpeg_mem_dest allocated the buffer, so it is copied out and released with free.
  std::vector<uint8_t> file(out, out + out_size);
  std::free(out);
  return file;
}

std::vector<uint8_t> WithJunkBeforeEnd(const std::vector<uint8_t>& jpeg, size_t count) {
  // Drops the last two bytes, taken to be the FF D9 end marker, then appends `count` bytes cycling
  // through 0x20 to 0x5F and the marker again. For example, count 3 ends the file with 20 21 22 FF
  // D9.
  std::vector<uint8_t> out(jpeg.begin(), jpeg.end() - 2);
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(0x20 + i % 64));
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

}  // namespace lf::author
