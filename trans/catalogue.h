#pragma once
// The effect catalogue: effect numbers 1..116 are positions in the list of
// effect names shown by the configuration panel, in this fixed order (stored
// Effect strings hold these numbers, so the order never changes).

#include <cstdint>
#include <span>
#include <string_view>

#include "trans/effects.h"

namespace lf {

class Random;

constexpr int32_t kEffectCount = 116;

struct EffectEntry {
  int32_t number;
  std::string_view name;  // as shown to the user
  EffectRoutine routine;
  std::string_view routine_name;
  int32_t variant;
};

// All effects, entry i being effect number i + 1.
std::span<const EffectEntry> EffectCatalogue();
// Effect `number` (1..116); throws std::out_of_range for anything else.
const EffectEntry& EffectByNumber(int32_t number);
bool IsEffectNumber(int32_t number);

// The effect for the next change of picture: the code (0..255) of a
// character of `effect_string` at a uniformly random position; 0 (no
// animation) for the empty string.
int32_t RandomEffect(std::string_view effect_string, Random& random);

}  // namespace lf
