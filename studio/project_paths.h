#pragma once
// Names of files in a project, as requests give them: relative to the
// project's folder, with "/" between folders. Everything that could reach
// outside the folder is refused: "..", absolute paths, drive letters, UNC
// paths, NUL and other control characters, Windows' stream names ("a:b"),
// and links that lead out of it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lf::studio {

// Whether `name` is a plain relative name by its text alone: the check that
// needs no disk.
bool IsPlainName(std::string_view name);

// The file `name` names inside `folder`, or nothing (with `why`) when it is
// not a plain name or leads outside the folder through a link. The file
// need not exist; what exists of its path is followed.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view name,
                                                   std::string* why = nullptr);

// `file`'s name relative to `folder` with "/" between folders, or nothing
// when it is not inside it.
std::optional<std::string> NameInside(const std::filesystem::path& folder, const std::filesystem::path& file);

}  // namespace lf::studio
