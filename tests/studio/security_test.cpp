/*
 * Tests RequestRules, which serves a request or refuses it with a status and message, along with
 * the cookie and secret helpers and the path checks IsPlainName, ResolveInside and NameInside.
 * Good builds a request that passes every rule for its method, so each case changes one field from
 * it and expects one status.
 */
#include "studio/security.h"

#include <gtest/gtest.h>

#include "studio/project_paths.h"
#include "support/test_files.h"

namespace lf::studio {
namespace {

// Made whole at once: assigning the members after gave MinGW's GCC 12 a false
// -Wrestrict warning.
RequestFacts Good(const std::string& method, const std::string& path) {
  const bool post = method == "POST";
  // Values follow RequestFacts' member order: method, path, host, origin, cookie, content type,
  // custom header; a GET gets no origin, content type or custom header.
  return {method,
          path,
          "127.0.0.1:8123",
          post ? "http://127.0.0.1:8123" : "",
          "a=b; lf_session=SESSION",
          post ? "application/json; charset=utf-8" : "",
          post ? "1" : ""};
}

TEST(RequestRules, EveryRequestNeedsTheHostTheSessionAndForChangesTheOriginAndJson) {
  const RequestRules rules(8123, "TOKEN", "SESSION");
  struct Case {
    const char* what;
    RequestFacts request;
    int status;  // 0: served
  };
  // Takes the request by value, so each case is Good with one field changed.
  auto with = [](RequestFacts r, auto change) {
    change(r);
    return r;
  };
  // Loopback names pass only with the rules' own port, and /launch is the one path served here
  // without the session cookie. A change needs a same-origin Origin, JSON and the custom header,
  // and PUT gets 405 rather than 403.
  const Case cases[] = {
      {"a read", Good("GET", "/api/project"), 0},
      {"a change", Good("POST", "/api/manifest"), 0},
      {"localhost", with(Good("GET", "/"), [](auto& r) { r.host = "localhost:8123"; }), 0},
      {"IPv6 loopback", with(Good("GET", "/"), [](auto& r) { r.host = "[::1]:8123"; }), 0},
      {"another name (DNS rebinding)", with(Good("GET", "/"), [](auto& r) { r.host = "evil.example:8123"; }), 403},
      {"another port", with(Good("GET", "/"), [](auto& r) { r.host = "127.0.0.1:8124"; }), 403},
      {"no port", with(Good("GET", "/"), [](auto& r) { r.host = "127.0.0.1"; }), 403},
      {"no Host", with(Good("GET", "/"), [](auto& r) { r.host = ""; }), 403},
      {"no cookie", with(Good("GET", "/api/project"), [](auto& r) { r.cookie = ""; }), 403},
      {"a wrong session", with(Good("GET", "/"), [](auto& r) { r.cookie = "lf_session=SESSIOM"; }), 403},
      {"the launch without a cookie", with(Good("GET", "/launch"), [](auto& r) { r.cookie = ""; }), 0},
      {"another origin", with(Good("POST", "/api/quit"), [](auto& r) { r.origin = "http://evil.example"; }), 403},
      {"another port's origin",
       with(Good("POST", "/api/quit"), [](auto& r) { r.origin = "http://127.0.0.1:9999"; }), 403},
      {"no origin", with(Good("POST", "/api/quit"), [](auto& r) { r.origin = ""; }), 403},
      {"a form", with(Good("POST", "/api/quit"), [](auto& r) { r.content_type = "application/x-www-form-urlencoded"; }),
       403},
      {"plain text", with(Good("POST", "/api/quit"), [](auto& r) { r.content_type = "text/plain"; }), 403},
      {"no custom header", with(Good("POST", "/api/quit"), [](auto& r) { r.custom = ""; }), 403},
      {"PUT", with(Good("POST", "/api/manifest"), [](auto& r) { r.method = "PUT"; }), 405},
  };
  for (const auto& c : cases) {
    // The second argument says whether the request is an upload; no case above is one.
    const auto refusal = rules.Check(c.request, false);
    EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.what;
    if (refusal) {
      EXPECT_FALSE(refusal->message.empty());
    }
  }
  // Uploads are raw bytes, and nothing else is.
  auto upload = with(Good("POST", "/api/upload"), [](auto& r) { r.content_type = "application/octet-stream"; });
  // An upload needs both the flag and a raw-bytes type: without the flag it is refused, and with
  // the flag a JSON body is refused.
  EXPECT_FALSE(rules.Check(upload, true).has_value());
  EXPECT_TRUE(rules.Check(upload, false).has_value());
  EXPECT_TRUE(rules.Check(Good("POST", "/api/upload"), true).has_value());
}

TEST(RequestRules, TheLaunchTokenAndTheSessionCookie) {
  const RequestRules rules(8123, "TOKEN", "SESSION");
  EXPECT_TRUE(rules.IsLaunchToken("TOKEN"));
  EXPECT_FALSE(rules.IsLaunchToken("TOKEM"));
  EXPECT_FALSE(rules.IsLaunchToken(""));
  // HttpOnly and SameSite=Strict keep the cookie from page scripts and from requests started by
  // other sites.
  EXPECT_EQ(rules.SessionCookie(), "lf_session=SESSION; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_EQ(CookieValue("x=1; lf_session=abc;y=2", "lf_session"), "abc");
  // The name must match a whole cookie name, not the end of a longer one.
  EXPECT_EQ(CookieValue("xlf_session=abc", "lf_session"), std::nullopt);
  const std::string a = RandomSecret(), b = RandomSecret();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

TEST(ProjectPaths, NamesThatLeaveTheFolderAreRefused) {
  // The refused forms are empty names, parent and dot segments, absolute and network paths, drive
  // letters with or without a slash, a colon stream suffix, a control character, a doubled slash
  // and backslash climbs.
  for (const char* bad : {"", "..", "../x.jpg", "a/../../x.jpg", "a/./b.jpg", "/etc/passwd", "\\\\server\\share\\x",
                          "//server/share/x", "C:x.jpg", "C:\\x.jpg", "a.jpg:stream", "a\x01.jpg", "a//b.jpg",
                          "a\\..\\..\\x"}) {
    EXPECT_FALSE(IsPlainName(bad)) << bad;
  }
  // The explicit length keeps the NUL inside the string, where a plain literal would end at it.
  std::string nul("a.jpg\0.png", 10);
  EXPECT_FALSE(IsPlainName(nul));
  // Dots are refused only as whole segments, and non-ASCII letters pass.
  for (const char* good : {"a.jpg", "sub/a b.jpg", "..a.jpg", "a..b/c.jpg", "Été.jpg"}) EXPECT_TRUE(IsPlainName(good)) << good;
}

#ifndef _WIN32
TEST(ProjectPaths, LinksLeadingOutOfTheFolderAreRefused) {
  test::ScratchDir outside, dir;
  std::filesystem::create_directories(dir / "in");
  // The link "out" leads outside the folder, and "inner" leads back inside it.
  std::filesystem::create_directory_symlink(outside.path(), dir / "out");
  std::filesystem::create_directory_symlink(dir / "in", dir / "inner");
  std::string why;
  EXPECT_FALSE(ResolveInside(dir.path(), "out/x.jpg", &why));
  EXPECT_NE(why.find("outside"), std::string::npos);
  EXPECT_TRUE(ResolveInside(dir.path(), "inner/x.jpg"));
  // A path whose last folders do not exist yet still resolves while its existing part is inside.
  EXPECT_TRUE(ResolveInside(dir.path(), "in/new/x.jpg"));
  // NameInside gives the relative name with forward slashes, or nullopt for a path outside.
  EXPECT_EQ(NameInside(dir.path(), dir / "in" / "x.jpg"), "in/x.jpg");
  EXPECT_EQ(NameInside(dir.path(), outside / "x.jpg"), std::nullopt);
}
#endif

}  // namespace
}  // namespace lf::studio
