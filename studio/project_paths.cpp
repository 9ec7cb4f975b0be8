/*
 * Decides whether a file name stays inside the project's folder. IsPlainName judges the text
 * alone. ResolveInside and NameInside then compare link-resolved paths through Within, so a link
 * that points outside is refused too.
 */
#include "studio/project_paths.h"

#include "payload/path_text.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

bool Within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  // Compares element by element: "/a/b" holds "/a/b/c" but not "/a/bc", and outer's empty last
  // element from a trailing separator is ignored.
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 4096) return false;
  if (name.front() == '/' || name.front() == '\\') return false;  // absolute, or UNC
  size_t start = 0;
  // Runs one past the end so the last part is checked too; "a//b", "a/" and "x/../y" fail.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size()) {
      const auto c = static_cast<unsigned char>(name[i]);
      if (c < 0x20 || c == 0x7F || c == ':') return false;  // NUL, drive letters, streams
      if (c != '/' && c != '\\') continue;
    }
    const std::string_view part = name.substr(start, i - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = i + 1;
  }
  return true;
}

std::optional<fs::path> ResolveInside(const fs::path& folder, std::string_view name, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<fs::path> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  if (!IsPlainName(name)) return refuse("not a name inside the project's folder");
  std::string text(name);
  for (char& c : text)
    if (c == '\\') c = '/';
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return refuse("the project's folder cannot be read");
  const fs::path joined = root / PathFromText(text);
  // The real, link-resolved path is checked, but the joined path is returned, keeping the name as
  // given.
  const fs::path real = fs::weakly_canonical(joined, ec);
  if (ec) return refuse("cannot be read");
  if (!Within(real, root)) return refuse("leads outside the project's folder");
  return joined.lexically_normal();
}

std::optional<std::string> NameInside(const fs::path& folder, const fs::path& file) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  const fs::path real = fs::weakly_canonical(file, ec);
  if (ec || !Within(real, root)) return std::nullopt;
  const fs::path rel = real.lexically_relative(root);
  // The folder itself is not a name inside it.
  if (rel.empty() || rel == ".") return std::nullopt;
  std::string out = PathText(rel);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace lf::studio
