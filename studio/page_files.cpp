/*
 * Looks up the page files built into the program by exact path, and gives each a media type taken
 * from its extension.
 */
#include "studio/page_files.h"

#include <utility>

namespace lf::studio {

namespace {

constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
    {".html", "text/html; charset=utf-8"},   {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},           {".svg", "image/svg+xml"},
    {".png", "image/png"},                   {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},                {".txt", "text/plain; charset=utf-8"},
};

// Uses the text after the last dot, so /a.tar.gz looks up .gz. An extensionless file under a
// dotted folder, such as /v1.2/x, looks up ".2/x" and gets application/octet-stream, as does any
// unknown extension.
std::string_view TypeOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos)
    for (const auto& [ext, type] : kTypes)
      if (path.substr(dot) == ext) return type;
  return "application/octet-stream";
}

}  // namespace

std::optional<PageFile> FindPageFile(std::string_view path) {
  // Only "/" is mapped; any other path must equal an embedded file's path exactly, case included.
  if (path == "/") path = "/index.html";
  for (const auto& f : EmbeddedPageFiles()) {
    if (path != f.path) continue;
    return PageFile{f.path, TypeOf(f.path), std::string_view(reinterpret_cast<const char*>(f.bytes), f.size)};
  }
  return std::nullopt;
}

}  // namespace lf::studio
