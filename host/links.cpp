/*
 * Builds the builder page address from its host, and the credit link from that page.
 */
#include "host/links.h"

namespace lf {

std::string BuilderPageAddress() { return "https://" + std::string(kBuilderHost) + "/lumaframer"; }

std::string CreditLinkAddress() { return BuilderPageAddress() + "/?refid=scr"; }

}  // namespace lf
