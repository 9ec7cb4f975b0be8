/*
 * Tests the link helpers: the two fixed addresses built on kBuilderHost, the check that opens only
 * http or https addresses with a non-empty host and no space, control, quote or backslash
 * characters, and how a stored website gets a scheme.
 */
#include "host/links.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(Links, BuilderPageAndCreditLinkShareTheHost) {
  // The credit link is the builder page plus a query, so both stay on one host.
  EXPECT_EQ(BuilderPageAddress(), "https://" + std::string(kBuilderHost) + "/lumaframer");
  EXPECT_EQ(CreditLinkAddress(), BuilderPageAddress() + "/?refid=scr");
  EXPECT_TRUE(IsOpenableWebAddress(BuilderPageAddress()));
  EXPECT_TRUE(IsOpenableWebAddress(CreditLinkAddress()));
}

TEST(Links, OnlyWebAddressesWithAHostAreOpened) {
  const struct {
    const char* address;
    bool openable;
  } cases[] = {
      {"http://example.com", true},
      {"https://example.com/a/b?c=d#e", true},
      {"HTTP://EXAMPLE.COM", true},
      {"HtTpS://example.com:8080/x", true},
      {"http://user@example.com/", true},
      {"http://[::1]/", true},
      {"http://example.com?q", true},
      {"", false},
      {"http://", false},
      {"https:///path", false},
      {"http://:80/", false},
      {"http://user@/", false},
      {"http://[]/", false},
      {"http:example.com", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"\\\\server\\share\\run.exe", false},
      {"calc.exe", false},
      {"mailto:someone@example.com", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"www.example.com", false},
      {"http://example.com/a b", false},
      {"http://example.com/\"--new-window", false},
      {"http://example.com\\..\\x", false},
      {"http://exa\tmple.com", false},
      {"http://example.com/\r\nx", false},
      {"http://example.com/\x7f", false},
  };
  // Schemes match in any case and must be followed by "//" and a host; user info, a port or empty
  // brackets alone do not count as a host.
  for (const auto& c : cases) EXPECT_EQ(IsOpenableWebAddress(c.address), c.openable) << c.address;
}

TEST(Links, WebsiteGetsHttpOnlyWithoutAWebScheme) {
  const struct {
    const char* stored;
    const char* opened;
  } cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"http://example.com", "http://example.com"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"https://example.com", "https://example.com"},
      {"HTTPS://example.com", "HTTPS://example.com"},
      {"ftp://example.com", "http://ftp://example.com"},
      {"", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(WebsiteAddress(c.stored), c.opened) << c.stored;
}

}  // namespace
}  // namespace lf
