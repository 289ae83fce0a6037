// The checks a provisioning makes before any request: the router login, the host name,
// and the MAC binding, port and WINS server as the group page collects them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vexakey/provision/provision_inputs.h"
#include "vexakey/provision/provision_texts.h"
#include "vexakey/texts/key_messages.h"

namespace vexakey::provision {
namespace {

namespace texts = vexakey::texts;

struct LoginCase {
  const char* name;
  std::string address;
  std::string user;
  std::string password;
  std::optional<std::string> refusal;  // English message; nothing: accepted
};

const std::string kRefused = Message::RefusedPassword().en;

TEST(CheckRouterLogin, RefusesInTheLoginPageOrder) {
  const LoginCase cases[] = {
      {"all fine", "192.168.1.1", "admin", "secret", std::nullopt},
      {"15-character user and password", "192.168.1.1", std::string(15, 'u'), std::string(15, 'p'), std::nullopt},
      {"host name as address", "router.example", "admin", "secret", std::nullopt},
      {"blank in password", "192.168.1.1", "admin", "two words", std::nullopt},
      {"no address", "", "admin", "secret", std::string(texts::kInputRouterIp.en)},
      {"no user", "192.168.1.1", "", "secret", std::string(texts::kInputRouterUser.en)},
      {"16-character user", "192.168.1.1", std::string(16, 'u'), "secret", std::string(texts::kRouterUserTooLong.en)},
      {"no password", "192.168.1.1", "admin", "", std::string(texts::kInputRouterPassword.en)},
      {"16-character password", "192.168.1.1", "admin", std::string(16, 'p'),
       std::string(texts::kRouterPasswordTooLong.en)},
      {"long user told before empty password", "192.168.1.1", std::string(16, 'u'), "",
       std::string(texts::kRouterUserTooLong.en)},
      {"ampersand in password", "192.168.1.1", "admin", "a&b", kRefused},
      {"at sign in password", "192.168.1.1", "admin", "a@b", kRefused},
      {"16 characters told before a refused one", "192.168.1.1", "admin", "&" + std::string(15, 'p'),
       std::string(texts::kRouterPasswordTooLong.en)},
      {"control character in password", "192.168.1.1", "admin", "a\tb", kRefused},
      {"colon in user", "192.168.1.1", "ad:min", "secret", std::string(kRouterUserRefused.en)},
      {"slash in address", "192.168.1.1/x", "admin", "secret", std::string(texts::kInputRouterIp.en)},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RouterLogin login{c.address, c.user, c.password};
    const auto refusal = CheckRouterLogin(login);
    if (!c.refusal) {
      EXPECT_FALSE(refusal) << refusal->en;
    } else {
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->en, *c.refusal);
    }
  }
}

TEST(CheckRouterLogin, RefusedPasswordMessageNamesTheCharactersInEveryLanguage) {
  const auto refusal = CheckRouterLogin({"10.0.0.1", "admin", "50%"});
  ASSERT_TRUE(refusal);
  const std::string line = "\" ` @ ? # ; / \" & ~ % ^ \\ | { } < > \"";
  EXPECT_NE(refusal->en.find("\n" + line + ".\n"), std::string::npos) << refusal->en;
  EXPECT_NE(refusal->zh_CN.find("\n" + line + "，\n"), std::string::npos) << refusal->zh_CN;
  EXPECT_NE(refusal->zh_TW.find("\n" + line + "，\n"), std::string::npos) << refusal->zh_TW;
}

TEST(CheckHostName, TwentyCharactersAreSentTwentyOneAreNot) {
  EXPECT_FALSE(CheckHostName(std::string(20, 'h')));
  EXPECT_EQ(CheckHostName(std::string(21, 'h')), Message::Of(kHostNameTooLong));
  EXPECT_EQ(CheckHostName(""), Message::Of(kInputHostName));
  EXPECT_EQ(CheckHostName("alice&grpname=x"), Message::Of(kHostNameRefused));
  EXPECT_EQ(CheckHostName("two words"), Message::Of(kHostNameRefused));
  EXPECT_FALSE(CheckHostName("王小明"));
}

struct MacCase {
  const char* text;
  std::optional<std::string> written;  // as the group page writes it back
};

TEST(ParseMacAddress, OctetsAreWrittenBackAsTwoUpperCaseDigits) {
  const MacCase cases[] = {
      {"00-1a-2b-3c-4d-5e", "00-1A-2B-3C-4D-5E"},
      {"00:1A:2B:3C:4D:5E", "00-1A-2B-3C-4D-5E"},
      {"a-b-c-d-e-f", "0A-0B-0C-0D-0E-0F"},
      {"FF-FF-FF-FF-FF-FF", "FF-FF-FF-FF-FF-FF"},
      {"100-00-00-00-00-00", std::nullopt},  // an octet of 256
      {"zz-00-00-00-00-00", std::nullopt},
      {"00-00-00-00-00", std::nullopt},
      {"00-00-00-00-00-00-00", std::nullopt},
      {"00--00-00-00-00", std::nullopt},
      {"", std::nullopt},
  };
  for (const MacCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto mac = ParseMacAddress(c.text);
    ASSERT_EQ(mac.has_value(), c.written.has_value());
    if (mac) {
      EXPECT_EQ(MacText(*mac), *c.written);
    }
  }
}

struct BindingCase {
  const char* name;
  bool bind;
  const char* mac1;
  const char* mac2;
  const char* count;
  const char* stored_mac1;
  const char* stored_mac2;
  const char* parameter;
};

TEST(CollectMacBinding, CountAddressesAndParameterFollowTheGroupPage) {
  constexpr const char* kZero = "00-00-00-00-00-00";
  const BindingCase cases[] = {
      {"off, addresses given", false, "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F", "0", kZero, kZero, "0"},
      {"on, nothing given", true, kZero, kZero, "0", kZero, kZero, "0"},
      {"on, MAC1 only", true, "00-1A-2B-3C-4D-5E", kZero, "1", "00-1A-2B-3C-4D-5E", kZero,
       "1&mac1=00-1A-2B-3C-4D-5E"},
      {"on, MAC2 only moves into MAC1", true, kZero, "00-1A-2B-3C-4D-5F", "1", "00-1A-2B-3C-4D-5F", kZero,
       "1&mac1=00-1A-2B-3C-4D-5F"},
      {"on, both", true, "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F", "2", "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F",
       "2&mac1=00-1A-2B-3C-4D-5E&mac2=00-1A-2B-3C-4D-5F"},
  };
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MacBindingValues values = CollectMacBinding(c.bind, *ParseMacAddress(c.mac1), *ParseMacAddress(c.mac2));
    EXPECT_EQ(values.count, c.count);
    EXPECT_EQ(values.mac1, c.stored_mac1);
    EXPECT_EQ(values.mac2, c.stored_mac2);
    EXPECT_EQ(values.Parameter(), c.parameter);
  }
}

TEST(ParseWinsAddress, FourBytesInDecimal) {
  EXPECT_EQ(WinsText(*ParseWinsAddress("10.0.0.1")), "10.0.0.1");
  EXPECT_EQ(WinsText(*ParseWinsAddress("000.00.0.255")), "0.0.0.255");
  EXPECT_EQ(WinsText(WinsAddress{}), "0.0.0.0");
  for (const char* refused : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "1..2.3", "a.b.c.d", "1.2.3.0004", "", "1.2.3.4 "}) {
    EXPECT_FALSE(ParseWinsAddress(refused)) << refused;
  }
}

TEST(ParseSslPort, OnlyTheTwoPortsOfTheList) {
  EXPECT_EQ(PortText(*ParseSslPort("443")), "443");
  EXPECT_EQ(PortText(*ParseSslPort("10443")), "10443");
  EXPECT_FALSE(ParseSslPort("8443"));
  EXPECT_FALSE(ParseSslPort(""));
}

}  // namespace
}  // namespace vexakey::provision
