/*
 * Edits the text of an XScreenSaver configuration so its programs: resource lists one more entry.
 * Lines splits the text and Continues follows backslash-continued lines. AddProgram makes a new
 * list, appends one at the end, leaves the text alone when the marker is already listed, or
 * inserts the entry right below programs:. ShellWord quotes a word for a POSIX shell.
 */
#include "studio/xscreensaver_config.h"

#include <string_view>
#include <vector>

namespace lf::studio {

namespace {

constexpr std::string_view kKey = "programs:";

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// A line continues onto the next when it ends in an odd count of "\".
bool Continues(std::string_view line) {
  // Trailing spaces, tabs and carriage returns are ignored first, so CRLF files work; a line
  // ending in two backslashes does not continue, one ending in three does.
  line = TrimRight(line);
  size_t n = 0;
  while (n < line.size() && line[line.size() - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    // A final newline yields no empty last line; AddProgram puts it back from ends_in_newline.
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string ShellWord(const std::string& word) {
  // An empty word counts as not plain and becomes '' below.
  bool plain = !word.empty();
  for (const char c : word) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("/._-+,=:@%").find(c) != std::string_view::npos;
    plain = plain && ok;
  }
  if (plain) return word;
  std::string out = "'";
  // Each quote closes, escapes and reopens the quoting: it's becomes 'it'\''s'.
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

ProgramsEdit AddProgram(const std::optional<std::string>& file, const std::string& entry, const std::string& marker) {
  // Each entry ends in a backslash and n, the separator inside the value; listed adds one more
  // backslash so the value carries on.
  const std::string listed = "\t" + entry + "  \\n\\";  // an entry with more after it
  const std::string last = "\t" + entry + "  \\n";      // the list's last entry
  const std::string header = std::string(kKey) + "\t\t\\";
  ProgramsEdit edit;
  if (!file) {
    edit.text = header + "\n" + last + "\n";
    edit.changed = true;
    edit.how = "made the file with a programs: list holding the screen saver";
    return edit;
  }
  std::vector<std::string> lines = Lines(*file);
  const bool ends_in_newline = file->empty() || file->back() == '\n';
  size_t at = lines.size();
  bool continued = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A programs: line counts only when it does not continue an earlier resource's value.
    if (!continued && TrimLeft(lines[i]).substr(0, kKey.size()) == kKey) {
      at = i;
      break;
    }
    continued = Continues(lines[i]);
  }
  if (at == lines.size()) {
    edit.text = *file + (ends_in_newline ? "" : "\n") + header + "\n" + last + "\n";
    edit.changed = true;
    edit.how = "added a programs: list holding the screen saver at the file's end";
    return edit;
  }
  for (size_t i = at; i < lines.size(); ++i) {
    // The marker is looked for only from programs: to the list's first line that does not
    // continue.
    if (!marker.empty() && lines[i].find(marker) != std::string::npos) {
      edit.text = *file;
      edit.how = "the screen saver was in the programs: list already";
      return edit;
    }
    if (!Continues(lines[i])) break;
  }
  // When programs: already continues, the entry goes right below it and ends in a backslash,
  // keeping the rest of the list attached.
  if (Continues(lines[at])) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, listed);
    edit.how = "added the screen saver's line to the programs: list";
  } else {
    // The whole list on the resource's own line: it moves to the next line.
    std::string_view rest = TrimLeft(lines[at]);
    rest.remove_prefix(kKey.size());
    const std::string value(TrimRight(TrimLeft(rest)));
    lines[at] = header;
    // For "programs: foo" the lines become the header, the entry with its backslash, and a tab
    // then foo; with no value the entry is the last one.
    if (value.empty()) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, last);
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, {listed, "\t" + value});
    }
    edit.how = "added the screen saver's line to the programs: list (its first line now ends in \\)";
  }
  // Lines are joined with newlines, adding a final one only if the input had it.
  for (size_t i = 0; i < lines.size(); ++i) {
    edit.text += lines[i];
    if (i + 1 < lines.size() || ends_in_newline) edit.text += '\n';
  }
  edit.changed = true;
  return edit;
}

}  // namespace lf::studio
