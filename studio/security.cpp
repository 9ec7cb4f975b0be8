/*
 * Checks requests and makes the studio's secrets. RequestRules holds the port, the launch token
 * and the session secret. Check tests a request's facts in a fixed order: the Host, then the
 * session cookie (except for GET /launch), then the method, then, for a POST, the Origin, the
 * custom header and the media type. Secrets are compared by SameSecret, whose time depends only on
 * their lengths, and RandomSecret makes them from FillRandom. CookieValue and MediaType read
 * headers by plain text splitting.
 */
#include "studio/security.h"

#include <array>
#include <cstdint>

#include "studio/random_bytes.h"

namespace lf::studio {

namespace {

// Lowercases ASCII only, so the result never depends on the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The media type of a Content-Type header, without parameters.
std::string MediaType(std::string_view content_type) {
  // When there is no ';', npos keeps the whole header. For example, "Application/JSON;
  // charset=utf-8" gives "application/json".
  const size_t semicolon = content_type.find(';');
  std::string_view type = content_type.substr(0, semicolon);
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
  return Lower(type);
}

bool StateChanging(std::string_view method) { return method != "GET" && method != "HEAD"; }

}  // namespace

RequestRules::RequestRules(int port, std::string token, std::string session)
    : port_(port), token_(std::move(token)), session_(std::move(session)) {}

bool RequestRules::HostAllowed(std::string_view host) const {
  const std::string h = Lower(host);
  for (std::string name : {"127.0.0.1:", "localhost:", "[::1]:"}) {
    name += std::to_string(port_);
    if (h == name) return true;
  }
  return false;
}

std::optional<Refusal> RequestRules::Check(const RequestFacts& r, bool upload) const {
  if (!HostAllowed(r.host)) return Refusal{403, "This address is not the studio's: open it as http://127.0.0.1:" +
                                                     std::to_string(port_) + "/."};
  // Only GET /launch goes without the cookie, because it is the request that hands the cookie out.
  const bool launch = r.method == "GET" && r.path == "/launch";
  if (!launch) {
    const auto session = CookieValue(r.cookie, kSessionCookieName);
    if (!session || !SameSecret(*session, session_))
      return Refusal{403, "This page has no session: open the studio from the address it printed when it started."};
  }
  if (r.method != "GET" && r.method != "HEAD" && r.method != "POST")
    return Refusal{405, "The studio answers GET and POST requests only."};
  if (StateChanging(r.method)) {
    // The Host has already passed HostAllowed, so it is never empty, and an absent Origin (empty)
    // never matches.
    if (r.origin != "http://" + r.host) return Refusal{403, "Changes are accepted from the studio's own page only."};
    if (r.custom != "1") return Refusal{403, "Changes need the studio's own request header."};
    const std::string wanted = upload ? "application/octet-stream" : "application/json";
    if (MediaType(r.content_type) != wanted) return Refusal{403, "Changes must be sent as " + wanted + "."};
  }
  return std::nullopt;
}

bool RequestRules::IsLaunchToken(std::string_view token) const { return SameSecret(token, token_); }

std::string RequestRules::SessionCookie() const {
  return std::string(kSessionCookieName) + "=" + session_ + "; HttpOnly; SameSite=Strict; Path=/";
}

std::optional<std::string> CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    // The last pair ends the header. Only leading spaces are trimmed, the first pair whose name
    // matches wins, and a pair with no '=' is skipped.
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
  }
  return std::nullopt;
}

bool SameSecret(std::string_view a, std::string_view b) {
  // A length mismatch returns at once, so the timing can reveal only the length.
  if (a.size() != b.size()) return false;
  unsigned diff = 0;
  // OR-ing each byte pair's XOR goes on past the first difference instead of stopping there.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

std::string RandomSecret() {
  std::array<uint8_t, 16> bytes{};
  FillRandom(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : bytes) {
    // The high nibble comes first: byte 0x3c gives "3c", so 16 bytes give 32 characters.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace lf::studio
