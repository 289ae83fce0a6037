// Reading the URL the client composes from raw values, and the address getweb passes
// on without the credentials.
#include <gtest/gtest.h>

#include "vexakey/getweb/url_parts.h"

namespace vexakey::getweb {

namespace {

TEST(ParseUrl, ReadsTheClientsUrlsAndRawValues) {
  const struct {
    const char* text;
    UrlParts parts;
  } cases[] = {
      {"https://admin:pw@10.0.0.1:10443/usbStartConnection.htm?version=2&grpname=101",
       {"https", "admin", "pw", true, "10.0.0.1", "10443", "/usbStartConnection.htm?version=2&grpname=101"}},
      {"http://admin:pw@192.168.1.1/usbConnectionInfo.htm?cmd=echo",
       {"http", "admin", "pw", true, "192.168.1.1", "", "/usbConnectionInfo.htm?cmd=echo"}},
      {"HTTPS://a:b@router", {"https", "a", "b", true, "router", "", "/"}},
      {"http://john@branch:pw@10.0.0.1/x", {"http", "john@branch", "pw", true, "10.0.0.1", "", "/x"}},
      {"http://u:pa/ss?x#y@10.0.0.1:80/p", {"http", "u", "pa/ss?x#y", true, "10.0.0.1", "80", "/p"}},
      {"http://u:p@ss@10.0.0.1/p", {"http", "u", "p@ss", true, "10.0.0.1", "", "/p"}},
      {"http://u:p:w@10.0.0.1/p", {"http", "u", "p:w", true, "10.0.0.1", "", "/p"}},
      {"http://u:pw@10.0.0.1/q?usbsn=softkey_a@b_pw",
       {"http", "u", "pw", true, "10.0.0.1", "", "/q?usbsn=softkey_a@b_pw"}},
      {"http://u:@h/p", {"http", "u", "", true, "h", "", "/p"}},
      {"http://:pw@h/p", {"http", "", "pw", true, "h", "", "/p"}},
      {"https://u:pw@h?x=1", {"https", "u", "pw", true, "h", "", "?x=1"}},
      {"http://u:pw@my-router_1.example:8080#top", {"http", "u", "pw", true, "my-router_1.example", "8080", "#top"}},
      {"http://u:pw@h:00443/", {"http", "u", "pw", true, "h", "00443", "/"}},
      {"http://u:pw@[fe80::1]/p", {"http", "u", "pw", true, "[fe80::1]", "", "/p"}},
      {"http://10.0.0.1:8080/p", {"http", "", "", false, "10.0.0.1", "8080", "/p"}},
      {"http://[::1]:8080/p?a=b", {"http", "", "", false, "[::1]", "8080", "/p?a=b"}},
      {"http://h", {"http", "", "", false, "h", "", "/"}},
  };
  for (const auto& c : cases) {
    const std::optional<UrlParts> parts = ParseUrl(c.text);
    ASSERT_TRUE(parts.has_value()) << c.text;
    EXPECT_EQ(parts->scheme, c.parts.scheme) << c.text;
    EXPECT_EQ(parts->user, c.parts.user) << c.text;
    EXPECT_EQ(parts->password, c.parts.password) << c.text;
    EXPECT_EQ(parts->has_credentials, c.parts.has_credentials) << c.text;
    EXPECT_EQ(parts->host, c.parts.host) << c.text;
    EXPECT_EQ(parts->port, c.parts.port) << c.text;
    EXPECT_EQ(parts->target, c.parts.target) << c.text;
  }
}

TEST(ParseUrl, RefusesWhatIsNotAnHttpUrlWithAHost) {
  for (const char* text : {
           "", "ftp://u:pw@h/", "file:///etc/passwd", "http:/h/p", "h/p", "http://", "http://u:pw@/p",
           "http://u:pw@h:0/", "http://u:pw@h:65536/", "http://u:pw@h:80x/", "http://u:pw@h:/p",
           "http://u:pw@bad host/p", "http://u:pw@h!/", "http://[zz]/", "http://[]/", "http://u:pw@h:123456/",
           " http://h/", "http ://h/", "https//h/"}) {
    EXPECT_FALSE(ParseUrl(text).has_value()) << '"' << text << '"';
  }
}

TEST(AddressWithoutCredentials, LeavesOutUserAndPasswordAndEncodesOnlyWhatCannotStand) {
  const struct {
    const char* text;
    const char* address;
  } cases[] = {
      {"https://u:pw@10.0.0.1:10443/a?b=c&d=e", "https://10.0.0.1:10443/a?b=c&d=e"},
      {"HTTP://u:pw@h", "http://h/"},
      {"http://u:pw@h/a b?c=d\x01\x7f\xc3\xa9", "http://h/a%20b?c=d%01%7F%C3%A9"},
      {"http://u:pw@h/a%20b?x=\"<>{}|", "http://h/a%20b?x=\"<>{}|"},
      {"http://[::1]:81/x", "http://[::1]:81/x"},
  };
  for (const auto& c : cases) {
    const std::optional<UrlParts> parts = ParseUrl(c.text);
    ASSERT_TRUE(parts.has_value()) << c.text;
    EXPECT_EQ(AddressWithoutCredentials(*parts), c.address) << c.text;
  }
}

}  // namespace

}  // namespace vexakey::getweb