#pragma once
// Packing a folder, a manifest or a picture dropped onto the command's
// program file in Explorer, which starts it with that one path and a console
// of its own.

#include <filesystem>
#include <optional>
#include <string>

#include "tools/commands.h"

namespace lf::tools {

// The dropped path when this start looks like a drop: the process has a
// console created for it alone (no shell shares it) and its one argument
// names an existing folder or file. Any other start is console use.
std::optional<std::filesystem::path> DroppedPath(const Args& args, bool console_of_its_own);

// Where a drop writes its screen saver: FOLDER.scr beside a folder, NAME.scr
// beside a manifest NAME.json or a picture NAME.jpg (see DefaultOutputFor).
// Throws PackError for a drive's root, which has no name to give it.
std::filesystem::path DropOutputFor(const std::filesystem::path& source);

struct DropOutcome {
  bool ok = false;
  std::string text;  // what was written, or why nothing was
};

// Packs `source` with the player found beside `self` (the command's program
// file) into DropOutputFor(source). A previous screen saver there is replaced
// (the text says so when it had another title); any other file is left alone
// and the drop refused.
DropOutcome PackDropped(const std::filesystem::path& source, const std::filesystem::path& self);

// Packs a dropped path and shows the outcome to someone who has no console
// to read (a message box on Windows); returns the exit code.
int RunDrop(const std::filesystem::path& source);

// Whether the process has a console that was created for it alone.
bool ConsoleOfItsOwn();

}  // namespace lf::tools
