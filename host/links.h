#pragma once
// Web addresses the program opens: the builder page, the credit link, and
// the one check every address passes before the shell sees it.

#include <string>
#include <string_view>

namespace lf {

// The host of the builder's web site; the builder page and the credit link
// both live there.
inline constexpr std::string_view kBuilderHost = "www.lumaframer.example";

// "https://" + host + "/lumaframer"; F1 opens it when the run ends.
std::string BuilderPageAddress();
// The builder page with "?refid=scr": the credit line of the configuration panel.
std::string CreditLinkAddress();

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
