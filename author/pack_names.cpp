// The names of the screen savers `pack` writes.

#include "author/pack.h"
#include "payload/path_text.h"

namespace lf::author {

namespace fs = std::filesystem;

namespace {

std::string FoldCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// `title` as a file name that every system takes: characters Windows
// forbids in names become '_', and trailing dots and spaces, which it drops,
// go.
std::string FileNameOf(std::string title) {
  constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  for (char& c : title)
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) c = '_';
  while (!title.empty() && (title.back() == '.' || title.back() == ' ')) title.pop_back();
  return title;
}

}  // namespace

fs::path WithScrExtension(fs::path output) {
  const std::string ext = FoldCase(PathText(output.extension()));
  if (ext == ".json") output.replace_extension(".scr");
  else if (ext != ".scr") output += ".scr";
  return output;
}

fs::path DefaultOutputFor(const fs::path& source) {
  const std::string name = SourceName(source);
  if (name.empty()) throw PackError(PathText(source) + ": has no name to give the screen saver; name the output");
  return WithScrExtension(PathFromText(name));
}

fs::path OutputInto(const fs::path& output, const std::string& title) {
  const fs::path last = output.filename();
  if (!last.empty() && last != "." && last != "..") return WithScrExtension(output);
  std::error_code ec;
  if (!fs::is_directory(output, ec)) throw PackError(PathText(output) + ": no such folder");
  const std::string name = FileNameOf(title);
  if (name.empty()) throw PackError("the title gives no file name; name the output");
  return (output / WithScrExtension(PathFromText(name))).lexically_normal();
}

}  // namespace lf::author
