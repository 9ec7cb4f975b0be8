#pragma once
// The keys pressed during a run, so that only their releases count as
// input: the release of a key that was already down when the run began (the
// Enter that started it from a terminal) ends nothing, as a window that did
// not see the press would not hear of it.

#include <bitset>
#include <cstdint>

namespace lf {

class HeldKeys {
 public:
  // Key codes up to this count; others are never held.
  static constexpr uint32_t kCodes = 256;

  void Pressed(uint32_t code) {
    if (code < kCodes) down_.set(code);
  }
  // True when `code` was pressed during the run; it is up again now.
  bool Released(uint32_t code) {
    if (code >= kCodes || !down_.test(code)) return false;
    down_.reset(code);
    return true;
  }

 private:
  std::bitset<kCodes> down_;
};

}  // namespace lf
