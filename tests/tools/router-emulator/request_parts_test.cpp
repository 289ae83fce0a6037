// The parts of a request the emulator reads itself: the basic login and the query.
#include <gtest/gtest.h>

#include "query.h"
#include "vexakey/router_emulator/basic_auth.h"

namespace vexakey::router_emulator {
namespace {

TEST(BasicAuthorization, DecodesUserAndPassword) {
  struct Case {
    const char* header;
    const char* user;
    const char* password;
  };
  // base64 of "admin:s3cret", "admin:", "a:b:c", ":pw", "user:p@ss w"
  const Case cases[] = {
      {"Basic YWRtaW46czNjcmV0", "admin", "s3cret"}, {"basic YWRtaW46", "admin", ""},
      {"BASIC YTpiOmM=", "a", "b:c"},                {"Basic  OnB3  ", "", "pw"},
      {"Basic dXNlcjpwQHNzIHc=", "user", "p@ss w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const auto login = DecodeBasicAuthorization(c.header);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->user, c.user);
    EXPECT_TRUE(login->password.Equals(c.password));
  }
}

TEST(BasicAuthorization, RefusesMalformedHeaders) {
  const char* const headers[] = {
      "",
      "Basic",
      "Basic ",
      "Bearer YWRtaW46czNjcmV0",
      "Basic YWRtaW4",         // length not a multiple of 4
      "Basic YWRtaW4=",        // "admin": no colon
      "Basic YW=taW46",        // padding inside
      "Basic YWRt!W46czNjcmV0",
      "Basic Y===",
  };
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    EXPECT_FALSE(DecodeBasicAuthorization(header));
  }
  EXPECT_FALSE(DecodeBasicAuthorization("Basic " + std::string(1028, 'A')));
}

TEST(Query, TakesValuesAsTheyStand) {
  const Query query("version=2&grpname=A%20B&macbind=2&mac1=00-1A&mac2=00-1B&response=&flag&usbsn=x=y&version=1");
  EXPECT_EQ(query.Value("version"), "2");  // the first of two
  EXPECT_EQ(query.Value("grpname"), "A%20B");
  EXPECT_EQ(query.Value("mac2"), "00-1B");
  EXPECT_EQ(query.Get("response"), std::optional<std::string_view>(""));
  EXPECT_TRUE(query.Has("flag"));
  EXPECT_EQ(query.Value("usbsn"), "x=y");
  EXPECT_FALSE(query.Has("os"));
  EXPECT_EQ(query.Value("os"), "");
  EXPECT_FALSE(Query("").Has(""));
  EXPECT_FALSE(Query("&&").Has(""));
}

}  // namespace
}  // namespace vexakey::router_emulator