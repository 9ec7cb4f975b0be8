#pragma once
// Titles taken from the names of folders and files. A title is stored in
// Windows-1252, and a name may hold any character: where text the author
// typed is refused for a character the code page lacks, a name is only where
// the title comes from, so its other characters are spelt in Latin letters
// (Ł as L, Cyrillic and Greek transliterated) or stood in for by '_'.

#include <string>
#include <string_view>

namespace lf::author {

// The Windows-1252 title for a name in UTF-8; a byte that is not UTF-8
// (which some file systems allow) becomes '_'.
std::string TitleFromName(std::string_view name);

}  // namespace lf::author
