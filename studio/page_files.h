#pragma once
// The page's files (studio/page/), built into the program: nothing is
// installed beside it and nothing is loaded from elsewhere.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace lf::studio {

struct PageFile {
  std::string_view path;  // "/index.html", "/app.js"
  std::string_view type;  // its media type
  std::string_view bytes;
};

// The file a request's path names ("/" is "/index.html"), or nothing.
std::optional<PageFile> FindPageFile(std::string_view path);

// The files as the build wrote them (embed_page.cmake).
struct EmbeddedFile {
  const char* path;
  const unsigned char* bytes;
  size_t size;
};
std::span<const EmbeddedFile> EmbeddedPageFiles();

}  // namespace lf::studio
