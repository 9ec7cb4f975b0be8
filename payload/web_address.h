#pragma once
// The web addresses a payload's links may hold: the one check every address
// passes before the shell sees it, which pack applies to what it stores.

#include <string>
#include <string_view>

namespace lf {

// True for an address the program may hand to the shell: an http or https
// address (scheme in any letter case) with a host, and no control
// characters, blanks or backslashes anywhere. Anything else (file: or other
// schemes, paths, UNC names) could start a program, and a payload's links
// come from a stranger.
bool IsOpenableWebAddress(std::string_view address);

// The web site button's address: "http://" in front unless the address
// already starts with http:// or https:// in any letter case.
std::string WebsiteAddress(std::string_view website);

}  // namespace lf
