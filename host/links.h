#pragma once
// Web addresses the program opens: the builder page and the credit link;
// the check every address passes is in payload/web_address.h.

#include <string>
#include <string_view>

#include "payload/web_address.h"

namespace lf {

// The host of the builder's web site; the builder page and the credit link
// both live there.
inline constexpr std::string_view kBuilderHost = "www.lumaframer.example";

// "https://" + host + "/lumaframer"; F1 opens it when the run ends.
std::string BuilderPageAddress();
// The builder page with "?refid=scr": the credit line of the configuration panel.
std::string CreditLinkAddress();

}  // namespace lf
