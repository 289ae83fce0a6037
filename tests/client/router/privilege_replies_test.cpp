// The administrator edition's replies: the group list and the user configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_certificates.h"
#include "vexakey/router/privilege_replies.h"

namespace {

using namespace vexakey::router;
using Names = std::vector<std::string>;

struct GroupCase {
  std::string reply;
  PrivilegeReplyOutcome outcome;
  Names groups;
};

TEST(GroupListReply, NamesInReplyOrder) {
  using O = PrivilegeReplyOutcome;
  const std::string head = "version=2&status=0&";
  const GroupCase cases[] = {
      {head + "group_number=2&grpname_1=Sales&grpname_2=Service\n", O::kAccepted, {"Sales", "Service"}},
      {head + "group_number=2&grpname_1=Sales&grpname_2=Service\r\n", O::kAccepted, {"Sales", "Service"}},
      {head + "group_number=2&grpname_b=Sales&grpname_a=Service\n", O::kAccepted, {"Sales", "Service"}},
      {head + "group_number=3&grpname_1=A&grpname_2=softkey&grpname_3=C\n", O::kAccepted, {"A", "C"}},
      {head + "group_number=1&grpname_1=softkey\n", O::kNoGroups, {}},
      {head + "group_number=0&", O::kAccepted, {}},
      {head + "group_number=0", O::kNoGroups, {}},
      {head + "group_number=2&grpname_1=Sales&grpname_2=Service", O::kFailed, {}},  // last name without line end
      {head + "group_number=3&grpname_1=Sales&grpname_2=Service\n", O::kFailed, {}},  // one entry short
      {head + "group_number=1&grpname_1=Sal es\n", O::kFailed, {}},
      {head + "group_number=2&grpname_1=a/b&grpname_2=c\n", O::kFailed, {}},
      {head + "group_number=1&grpname_1\n", O::kFailed, {}},
      {head + "grpname_1=Sales\n", O::kFailed, {}},          // no count
      {head + "group_number", O::kFailed, {}},                // the count would start past the end
      {head + "group_number=-4&grpname_1=A\n", O::kAccepted, {}},
      {head + "group_number=x&grpname_1=A\n", O::kAccepted, {}},  // a count that is no number reads 0
      {"version=2&status=1&group_number=1&grpname_1=A\n", O::kFailed, {}},
      {"version=2&status=0\n", O::kFailed, {}},
      {"status=0&group_number=1&grpname_1=A\n", O::kFailed, {}},
  };
  for (const GroupCase& c : cases) {
    const GroupListReply reply = InterpretGroupListReply(c.reply, "2");
    EXPECT_EQ(reply.outcome, c.outcome) << c.reply;
    EXPECT_EQ(reply.groups, c.groups) << c.reply;
  }
}

TEST(GroupListReply, NamesAreCutTo59Characters) {
  const std::string name(70, 'g');
  const GroupListReply reply =
      InterpretGroupListReply("version=2&status=0&group_number=1&grpname_1=" + name + "\n", "2");
  ASSERT_EQ(reply.outcome, PrivilegeReplyOutcome::kAccepted);
  EXPECT_EQ(reply.groups, Names{std::string(59, 'g')});
}

TEST(GroupListReply, VersionRefusal) {
  const GroupListReply first = InterpretGroupListReply("version=1&status=-2&", "2");
  EXPECT_EQ(first.outcome, PrivilegeReplyOutcome::kVersionDowngrade);
  EXPECT_EQ(first.version, "1");
  EXPECT_EQ(InterpretGroupListReply("version=1&status=-2&", "1").outcome, PrivilegeReplyOutcome::kVersionFail);
  EXPECT_EQ(InterpretGroupListReply("version=3&status=-2&", "2").outcome, PrivilegeReplyOutcome::kVersionFail);
}

// A router's certificate as it hands it out.
const std::string& Certificate() {
  static const std::string text = test_support::SampleCertificateLine();
  return text;
}

// The user configuration with `certificate` as its QSERVER_CERT.
std::string UserConf(const std::string& certificate = Certificate()) {
  return "version=2&status=0&grpname=Sales&accesscode=0123456789abcdef&QSERVER_IP1=203.0.113.7&"
         "QSERVER_IP2=vpn.example.com&QSERVER_IP4=198.51.100.1&QSERVER_CERT=" +
         certificate + "\r\n";
}

TEST(UserConfReply, AllValues) {
  const UserConfReply reply = InterpretUserConfReply(UserConf(), "2");
  ASSERT_EQ(reply.outcome, PrivilegeReplyOutcome::kAccepted);
  EXPECT_EQ(reply.version, "2");
  EXPECT_EQ(reply.group_name, "Sales");
  EXPECT_EQ(reply.access_code, "0123456789abcdef");
  EXPECT_EQ(reply.server_addresses[0], "203.0.113.7");
  EXPECT_EQ(reply.server_addresses[1], "vpn.example.com");
  EXPECT_EQ(reply.server_addresses[2], "");  // not in the reply
  EXPECT_EQ(reply.server_addresses[3], "198.51.100.1");
  EXPECT_EQ(reply.certificate, Certificate());
}

TEST(UserConfReply, RequiredKeysAndUnusableValues) {
  const std::pair<std::string, std::string> edits[] = {
      {"grpname=Sales&", ""},
      {"grpname=Sales&", "grpname=Sa les&"},
      {"accesscode=0123456789abcdef&", ""},
      {"status=0&", "status=7&"},
      {"version=2&", ""},
      {Certificate() + "\r\n", Certificate()},  // certificate without a line feed
  };
  for (const auto& [from, to] : edits) {
    std::string reply = UserConf();
    reply.replace(reply.find(from), from.size(), to);
    EXPECT_EQ(InterpretUserConfReply(reply, "2").outcome, PrivilegeReplyOutcome::kFailed) << reply;
  }
}

// The text goes to the key and later to getweb, which pins the router to it: a text that
// is not exactly one certificate in base64 on one line is refused when it arrives, and
// the key is not written.
TEST(UserConfReply, TheCertificateTextMustBeOneCertificateInBase64) {
  const std::string& own = Certificate();
  std::string lines;  // as PEM files and `base64` write it
  for (std::size_t at = 0; at < own.size(); at += 64) lines += own.substr(at, 64) + "\n";
  const std::pair<const char*, std::string> refused[] = {
      {"a made-up text", "MIIBcertificate"},
      {"PEM markers", "-----BEGIN CERTIFICATE-----" + own + "-----END CERTIFICATE-----"},
      {"line breaks of a PEM body", lines},
      {"a blank in it", own.substr(0, 40) + " " + own.substr(40)},
      {"a comma would shift the profile's fields", "MIIB,port=1"},
      {"a control character in the middle", "MI\rIB"},
      {"bytes after the certificate", own + "AAAA"},
      {"cut short", own.substr(0, own.size() - 4)},
      {"base64 of something else", "aGVsbG8gd29ybGQh"},
      {"empty", ""},
  };
  for (const auto& [name, text] : refused) {
    EXPECT_EQ(InterpretUserConfReply(UserConf(text), "2").outcome, PrivilegeReplyOutcome::kFailed) << name;
  }
  // Before "=" padding the last character has bits to spare: setting the lowest spells
  // the same bytes otherwise (A to B, Q to R, ...), which is refused too, so that one
  // certificate has one text.
  std::string padded = Certificate();
  while (!padded.ends_with('=')) padded = test_support::SampleCertificateLine();
  ASSERT_EQ(InterpretUserConfReply(UserConf(padded), "2").outcome, PrivilegeReplyOutcome::kAccepted);
  const std::size_t last = padded.find('=') - 1;
  padded[last] = static_cast<char>(padded[last] + 1);
  EXPECT_EQ(InterpretUserConfReply(UserConf(padded), "2").outcome, PrivilegeReplyOutcome::kFailed) << padded;
  const std::string& other_router = test_support::SampleCertificateLine({{"203.0.113.7"}, {}});
  EXPECT_EQ(InterpretUserConfReply(UserConf(other_router), "2").certificate, other_router);
}

TEST(UserConfReply, AServerAddressThatIsNoAddressStaysEmpty) {
  std::string reply = UserConf();
  reply.replace(reply.find("203.0.113.7"), 11, "evil/path@x");
  const UserConfReply result = InterpretUserConfReply(reply, "2");
  ASSERT_EQ(result.outcome, PrivilegeReplyOutcome::kAccepted);
  EXPECT_EQ(result.server_addresses[0], "");
}

TEST(UserConfReply, ValuesCutToTheirFields) {
  std::string reply = UserConf();
  reply.replace(reply.find("0123456789abcdef"), 16, std::string(40, 'k'));
  const UserConfReply result = InterpretUserConfReply(reply, "2");
  ASSERT_EQ(result.outcome, PrivilegeReplyOutcome::kAccepted);
  EXPECT_EQ(result.access_code, std::string(29, 'k'));
}

// The profile holds 1499 characters of it: a longer certificate would reach the key cut,
// as no certificate, so it is refused.
TEST(UserConfReply, ACertificateLongerThanItsFieldIsRefused) {
  test_support::CertificateNames many;
  many.ip_addresses.clear();
  many.dns_names.clear();
  for (int i = 0; i < 40; ++i) many.dns_names.push_back("router-" + std::to_string(i) + ".branch.example.com");
  const std::string long_text = test_support::SampleCertificateLine(many);
  ASSERT_GT(long_text.size(), kCertificateLimit);
  EXPECT_EQ(InterpretUserConfReply(UserConf(long_text), "2").outcome, PrivilegeReplyOutcome::kFailed);
}

TEST(UserConfReply, VersionRefusalFollowsTheRetryMarker) {
  EXPECT_EQ(InterpretUserConfReply("version=1&status=-2&", "2").outcome, PrivilegeReplyOutcome::kVersionDowngrade);
  EXPECT_EQ(InterpretUserConfReply("version=1&status=-2&", "1").outcome, PrivilegeReplyOutcome::kVersionFail);
}

}  // namespace
