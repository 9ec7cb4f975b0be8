#pragma once
// What a clip's own header tells before it is played: its picture size and,
// where the format records it, how long it plays.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lf {

// How much of a clip's start ReadClipInfo looks at.
inline constexpr size_t kClipHeadBytes = 64 * 1024;

struct ClipInfo {
  std::string_view format;  // "AVI" or "MPEG"
  int32_t width = 0;
  int32_t height = 0;
  // An AVI's frame count times its frame time; MPEG streams do not say.
  std::optional<uint32_t> duration_ms;
};

// Reads the first bytes of a clip (at most kClipHeadBytes are used): an
// AVI's main header, or an MPEG stream's first sequence header. None when
// neither is found whole or the size is empty.
std::optional<ClipInfo> ReadClipInfo(std::span<const uint8_t> head);

}  // namespace lf
