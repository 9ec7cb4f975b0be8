#pragma once
// The screen-saver protocol of the command line: which of the four modes a
// run is in, and the window handle that some modes receive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

enum class SaverMode { kPreview, kSaver, kPasswordChange, kConfiguration };

// The upper-cased second character of the first argument ("/s", "-S",
// "/screensaver" give 'S'); 0 when there is no argument or it is shorter
// than two characters. `args` are the arguments without the program name.
char ModeLetter(const std::vector<std::string>& args);

// 'P' preview, 'S' saver, 'A' password change, anything else configuration.
SaverMode ModeForLetter(char letter);

// A window handle written as a signed 32-bit decimal number; nothing for
// text that is not such a number (empty, letters, out of range).
std::optional<int32_t> ParseWindowHandle(std::string_view text);

// The preview's parent: the second argument as a handle, or nothing when
// it is missing, not a number, 0 or -1 (the window then stays unparented).
std::optional<int32_t> PreviewParent(const std::vector<std::string>& args);

}  // namespace lf
