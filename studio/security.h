#pragma once
// The studio's rules for requests. A server on the user's machine can be
// reached by any page the user's browser opens (by name tricks such as DNS
// rebinding, and by forms posted from elsewhere), so every request must name
// the loopback address and the port, carry the launch's secret, and change
// state only as a JSON POST from the page's own origin.

#include <optional>
#include <string>
#include <string_view>

namespace lf::studio {

// The facts of a request the rules look at, as its headers give them.
struct RequestFacts {
  std::string method;        // "GET", "POST"...
  std::string path;          // "/api/project"
  std::string host;          // the Host header
  std::string origin;        // the Origin header; empty when absent
  std::string cookie;        // the Cookie header
  std::string content_type;  // the Content-Type header
  std::string custom;        // the X-Lumaframer header
};

struct Refusal {
  int status;
  std::string message;  // for a person
};

class RequestRules {
 public:
  // `token` is exchanged once per browser for `session` (both per launch).
  RequestRules(int port, std::string token, std::string session);

  // Why the request must be refused, or nothing when it may be served.
  // `upload`: the path takes a body of raw bytes instead of JSON.
  std::optional<Refusal> Check(const RequestFacts& request, bool upload) const;

  // Whether `token` is the launch's token (compared in constant time).
  bool IsLaunchToken(std::string_view token) const;
  // The Set-Cookie value that grants the session.
  std::string SessionCookie() const;

  int port() const { return port_; }

 private:
  bool HostAllowed(std::string_view host) const;

  int port_;
  std::string token_;
  std::string session_;
};

inline constexpr std::string_view kSessionCookieName = "lf_session";
inline constexpr std::string_view kCustomHeader = "X-Lumaframer";

// The value of cookie `name` in a Cookie header.
std::optional<std::string> CookieValue(std::string_view header, std::string_view name);

// Equal texts, in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

// 128 random bits from the system's generator, as 32 hex digits.
std::string RandomSecret();

}  // namespace lf::studio
