/*
 * Checks each fade row kernel reported as available against BlendPixel, byte for byte, over all
 * 256 weights and several row lengths, covering both the crossfade and the fade from black.
 */
#include "trans/fade_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/blend.h"

namespace lf {
namespace {

// A linear congruential step fills n pixels from seed, so equal seeds give equal rows. or_bits is
// forced on; 0xFF000000 makes every pixel opaque.
std::vector<Color32> Pixels(size_t n, uint32_t seed, Color32 or_bits) {
  std::vector<Color32> out(n);
  uint32_t x = seed;
  for (Color32& p : out) {
    x = x * 1664525u + 1013904223u;
    p = x | or_bits;
  }
  return out;
}

// Every kernel against gfx's per-pixel rule, over every weight and row
// lengths around the vector widths (the tails go through the plain code).
TEST(FadeRows, EveryKernelGivesTheBlendRuleBytes) {
  // Zero covers the empty row, and the other lengths fall around vector widths so that whole
  // blocks and leftover tails both run.
  constexpr size_t kLengths[] = {0, 1, 3, 4, 5, 8, 13, 33};
  for (const FadeRowKernels& kernel : AvailableFadeRowKernels()) {
    for (const size_t n : kLengths) {
      const std::vector<Color32> under = Pixels(n, 7, 0);  // any alpha
      const std::vector<Color32> over = Pixels(n, 11, 0xFF000000u);
      // The loop counter is wider than a byte so that the loop ends after 255; with a uint8_t
      // counter, master <= 255 would never become false.
      for (uint32_t master = 0; master <= 255; ++master) {
        std::vector<Color32> mixed(n), faded(n);
        kernel.crossfade(mixed.data(), under.data(), over.data(), n, static_cast<uint8_t>(master));
        kernel.from_black(faded.data(), over.data(), n, static_cast<uint8_t>(master));
        for (size_t i = 0; i < n; ++i) {
          ASSERT_EQ(mixed[i], BlendPixel(under[i], over[i], 255, master))
              << kernel.name << ", n " << n << ", master " << master << ", pixel " << i;
          ASSERT_EQ(faded[i], BlendPixel(kBlack32, over[i], 255, master))
              << kernel.name << ", n " << n << ", master " << master << ", pixel " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace lf
