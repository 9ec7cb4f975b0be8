#include "payload/web_address.h"

namespace lf {
namespace {

// Only `text` is lowered, so `prefix` must be given in lowercase.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

size_t SchemeLength(std::string_view address) {
  if (StartsWithNoCase(address, "http://")) return 7;
  if (StartsWithNoCase(address, "https://")) return 8;
  return 0;
}

}  // namespace

bool IsOpenableWebAddress(std::string_view address) {
  const size_t scheme = SchemeLength(address);
  if (scheme == 0) return false;
  for (const char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes at or above 0x80 pass because of the unsigned cast; only space, control characters,
    // DEL, backslash and quote are refused.
    if (c <= 0x20 || c == 0x7F || c == '\\' || c == '"') return false;
  }
  // The authority ends at the first '/', '?' or '#'; after dropping any
  // user information and port, a host must remain.
  std::string_view authority = address.substr(scheme);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(1, close - 1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  return !host.empty();
}

std::string WebsiteAddress(std::string_view website) {
  // An address that already has a scheme is returned unchanged, keeping its letter case.
  if (SchemeLength(website) != 0) return std::string(website);
  return "http://" + std::string(website);
}

}  // namespace lf
