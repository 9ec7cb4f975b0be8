#pragma once
// Adding one hack to the `programs:` list of an XScreenSaver settings file
// (~/.xscreensaver), changing nothing else in it. The list is one resource
// whose value runs over continued lines: each entry ends in "\n\" (the last
// may end in "\n" alone), and the resource line itself ends in "\".

#include <optional>
#include <string>

namespace lf::studio {

struct ProgramsEdit {
  std::string text;       // the file's new text
  bool changed = false;   // false: the hack was listed already
  std::string how;        // what was done, for a person
};

// `file` is the settings file's text, or nothing when there is none; `entry`
// the hack's line without its "\n\" ("\"Holiday\" /usr/bin/lumaframer play
// /home/ann/x.scr --root"). `marker` is text whose presence in an entry
// means the hack is listed already (the saver's path). The entry goes first
// in the list, so that no existing line changes; a list given on the
// resource's own line is moved to the line after it.
ProgramsEdit AddProgram(const std::optional<std::string>& file, const std::string& entry, const std::string& marker);

// A path or word as the hack's command line needs it: unchanged when it
// holds only plain characters, else in single quotes for the shell.
std::string ShellWord(const std::string& word);

}  // namespace lf::studio
