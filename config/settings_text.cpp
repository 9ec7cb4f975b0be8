/*
 * Converts Settings to and from the command line's text forms. SettingValueText and
 * SetSettingFromText both visit the member pointer held in a SettingInfo's field and pick their
 * branch by the member's type: int32_t, bool, or otherwise the effect string. The helpers in the
 * unnamed namespace parse names, whole numbers, Boolean words and effect lists, and throw
 * SettingTextError with a message meant for the user. PanelRules refuses settings that have no
 * exit condition, then sends them through a PanelState.
 */
#include "config/settings_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "config/effect_string.h"
#include "config/panel_state.h"

namespace lf {
namespace {

// The radio groups: their settings hold the checked choice's number.
struct ChoiceRange {
  PanelControl control;
  int32_t max;
};
// Only these two groups are range-checked in ParseInteger; any other setting takes any whole
// number here. The max is inclusive, so kGbOrder accepts 0, 1 or 2.
constexpr ChoiceRange kChoiceRanges[] = {
    {PanelControl::kGbSizeAndPosition, 3},  // resize, stretch, centred, random place
    {PanelControl::kGbOrder, 2},            // sequential, random, mixed
};

struct BooleanWord {
  std::string_view word;
  bool value;
};
constexpr BooleanWord kBooleanWords[] = {{"0", false},    {"1", true},   {"false", false}, {"true", true},
                                         {"no", false},   {"yes", true}, {"off", false},   {"on", true}};

// Lowers only ASCII A to Z, one byte at a time, so the result never depends on the locale; every
// other byte passes unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

// Searches kSettingsTable in order, comparing lowered names, so "seconds" and "SECONDS" both find
// Seconds; the first match wins.
const SettingInfo& FindSetting(std::string_view name) {
  for (const auto& info : kSettingsTable) {
    if (Lower(info.name) == Lower(name)) return info;
  }
  throw SettingTextError("no setting '" + std::string(name) + "'");
}

int64_t ParseWhole(std::string_view text, std::string_view name) {
  int64_t value = 0;
  // from_chars takes a leading '-' but no '+' or spaces, so "+5" and " 5" are refused; a number
  // beyond int64_t gives an error code and is refused too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses partly numeric text: "12x" stops at 'x'.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw SettingTextError(std::string(name) + " takes a whole number, not '" + std::string(text) + "'");
  }
  return value;
}

int32_t ParseInteger(const SettingInfo& info, std::string_view text) {
  const int64_t value = ParseWhole(text, info.name);
  for (const auto& range : kChoiceRanges) {
    if (range.control == info.control && (value < 0 || value > range.max)) {
      throw SettingTextError(std::string(info.name) + " is a choice from 0 to " + std::to_string(range.max));
    }
  }
  // Values beyond int32_t are clamped, not refused: 5000000000 becomes 2147483647, and PanelRules
  // narrows the spin controls' values later.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool ParseBoolean(const SettingInfo& info, std::string_view text) {
  for (const auto& w : kBooleanWords) {
    // Case-insensitive, so "Yes" and "ON" are accepted, while "2" or "" match no word and throw.
    if (Lower(text) == w.word) return w.value;
  }
  throw SettingTextError(std::string(info.name) + " is 0 or 1, not '" + std::string(text) + "'");
}

std::string ParseEffects(std::string_view text) {
  std::vector<bool> checked(kPanelEffectCount, false);
  const std::string lower = Lower(text);
  if (lower == "all") {
    checked.assign(kPanelEffectCount, true);
  } else if (lower != "none") {
    size_t start = 0;
    // The loop runs while start <= size, so a trailing comma or empty text yields an empty piece
    // that ParseWhole refuses: "1,5," and "" both throw.
    while (start <= text.size()) {
      // With no comma left, find gives npos and min turns it into the text's end; start then
      // becomes size + 1, which ends the loop.
      const size_t comma = std::min(text.find(',', start), text.size());
      const int64_t n = ParseWhole(text.substr(start, comma - start), "each effect");
      if (n < 1 || n > static_cast<int64_t>(kPanelEffectCount)) {
        throw SettingTextError("effect numbers run from 1 to " + std::to_string(kPanelEffectCount));
      }
      // Effect n sets flag n - 1: "1,5" sets flags 0 and 4.
      checked[static_cast<size_t>(n - 1)] = true;
      start = comma + 1;
    }
  }
  return EncodeEffectString(checked);
}

}  // namespace

std::string SettingValueText(const Settings& settings, const SettingInfo& info) {
  return std::visit(
      [&](auto member) -> std::string {
        using T = std::remove_cvref_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<T, int32_t>) {
          return std::to_string(settings.*member);
        } else if constexpr (std::is_same_v<T, bool>) {
          return settings.*member ? "1" : "0";
        } else {
          // Each flag is one effect, flag i being effect i + 1; the output reads back through
          // ParseEffects.
          const std::vector<bool> checked = DecodeEffectString(settings.*member, kPanelEffectCount);
          const auto count = std::count(checked.begin(), checked.end(), true);
          if (count == 0) return "none";
          // "all" only when every one of the kPanelEffectCount flags is set; a selection of
          // effects 1 and 5 gives "1,5".
          if (count == static_cast<int64_t>(checked.size())) return "all";
          std::string text;
          for (size_t i = 0; i < checked.size(); ++i) {
            if (!checked[i]) continue;
            if (!text.empty()) text += ',';
            text += std::to_string(i + 1);
          }
          return text;
        }
      },
      info.field);
}

void SetSettingFromText(Settings& settings, std::string_view assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) throw SettingTextError("a change is NAME=VALUE, not '" + std::string(assignment) + "'");
  // Only the first '=' splits, so "Seconds=5=6" gives the value "5=6", which ParseWhole refuses.
  const SettingInfo& info = FindSetting(assignment.substr(0, eq));
  const std::string_view text = assignment.substr(eq + 1);
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<T, int32_t>) {
          settings.*member = ParseInteger(info, text);
        } else if constexpr (std::is_same_v<T, bool>) {
          settings.*member = ParseBoolean(info, text);
        } else {
          settings.*member = ParseEffects(text);
        }
      },
      info.field);
}

Settings PanelRules(const Settings& settings) {
  // The check looks at the incoming values, before the panel has applied its rules.
  if (!settings.exit_mouse_move && !settings.exit_mouse_button && !settings.exit_keyboard) {
    throw SettingTextError(
        "ExitMouseMove, ExitMouseButton and ExitKeyboard cannot all be 0: nothing could end the screen saver");
  }
  PanelState panel;
  // Fill followed by ToSettings returns the settings as the panel would hold and save them.
  panel.Fill(settings);
  return panel.ToSettings();
}

}  // namespace lf
