// The group list and user configuration fetches against the router emulator, through the
// real getweb, on the ports a router uses (443 and 10443, so as root only).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "router_emulator_process.h"
#include "setup_skip.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/provision/group_list_fetch.h"
#include "vexakey/provision/provision_texts.h"
#include "vexakey/provision/user_conf_fetch.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/texts/key_messages.h"
#include "vexakey/texts/messages.h"

namespace vexakey::provision {
namespace {

namespace texts = vexakey::texts;

constexpr const char* kSerial = "0102030405060708";
// This line ends with a line feed, so a test can append its group lines directly. The name and
// password must stay the same as the login the tests hand to the fetches.
constexpr const char* kAdmin = "admin admin Adm1nPass\n";
constexpr const char* kBothPorts = "443,10443";
constexpr const char* kNoRouter = "";

class ProvisionRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) return test_support::SkipForMissingSetup("the router ports 443 and 10443 need root");
    std::filesystem::create_directories(tools_dir);
    // getweb looks for its trust file beside its own program, so it is copied, not linked.
    std::filesystem::copy_file(VEXAKEY_GETWEB_PROGRAM, tools_dir / "getweb");
  }

  // A router with `config` and `script` on `https_ports`; kNoRouter: nobody listens.
  void StartRouter(const std::string& config, const std::string& script, const std::string& https_ports) {
    // `router` is not touched here. A caller that had one must reset it first, or RouterLog()
    // would still show the old router's log.
    if (https_ports.empty()) {
      address = test_support::RandomLoopbackAddress();
      return;
    }
    test_support::RouterEmulatorSetup setup;
    setup.config = config;
    setup.script = script;
    setup.https_ports = https_ports;
    // A folder of its own for each router: nothing of an earlier one is read.
    const auto router_dir = dir.path() / ("router-" + std::to_string(++routers_started));
    router = std::make_unique<test_support::RouterEmulatorProcess>(router_dir, setup);
    // A fatal assertion leaves only StartRouter, not the test that called it. The log text is
    // added because it tells why the emulator did not listen.
    ASSERT_TRUE(router->Listening()) << router->LogText();
    address = router->address();
    // The trust goes into tools_dir because the getweb copy the fetches start is there.
    router->TrustFromGetwebIn(tools_dir);
  }

  // The callback captures `this`, so a link must not outlive the fixture. It keeps only the
  // English text, in the order told, which is why the tables compare against `.en` strings.
  RouterLink Link() {
    return {platform::SystemLauncher(), tools_dir, [this](const Message& m) { notices.push_back(m.en); }};
  }

  // Without a router the text is empty, so failure messages can call this in the cases where
  // nobody listens.
  std::string RouterLog() const { return router ? router->LogText() : ""; }

  // This stays ahead of tools_dir, whose initializer calls dir.path(): members are initialized in
  // the order they are declared. Destruction runs the other way, so the router is gone before its
  // folder.
  test_support::TempDir dir;
  std::filesystem::path tools_dir = dir.path() / "tools";
  std::unique_ptr<test_support::RouterEmulatorProcess> router;
  std::string address;
  std::vector<std::string> notices;
  // Counts up through a whole test and is not reset between table rows: the first router gets
  // "router-1", the next "router-2".
  int routers_started = 0;
};

// One row: what the router is set up with, then what the fetch must return. `message` is the text
// in the result itself, while `notices` are the texts told through the link during the fetch.
struct GroupListCase {
  const char* name;
  std::string groups_config;  // "group" and "version" lines
  std::string script;
  std::string https_ports;
  const char* time_scale;  // each failed try waits the whole budget: scaled down where tries fail
  Outcome outcome;
  std::vector<std::string> groups;
  std::optional<std::string> message;
  std::vector<std::string> notices;
  // The port the session ended on, in failures too: "10443" once 443 has failed, even if 10443
  // then fails as well.
  std::string port;
  // The version the session ended on: "2" normally, "1" once the router has refused 2, whether or
  // not the second request succeeds.
  std::string version;
};

// The tables expect this one as a notice and kAccountData as the result's message.
const std::string kHttps(router::kHttpsConnectionFail.en);
const std::string kAccountData(router::kAccountDataFail.en);

// The rows fix which empty lists count as an answer. A count of 0 followed by "&" is done with no
// groups, but a count of 0 at the very end, or "softkey" as the only group, is refused with
// kNoGroupSetting.
TEST_F(ProvisionRouterTest, GroupListTable) {
  // In the raw script, `\\n` puts a backslash and an n into the script line, while the `\n` after
  // it ends that line.
  const GroupListCase cases[] = {
      {"two groups on 443", "group Sales\ngroup Service\n", "", kBothPorts, "0.1", Outcome::kDone,
       {"Sales", "Service"}, std::nullopt, {}, "443", "2"},
      {"router on 10443 only: 443 fails silently", "group Sales\n", "", "10443", "0.05", Outcome::kDone, {"Sales"},
       std::nullopt, {}, "10443", "2"},
      {"router on neither port: one message", "", "", kNoRouter, "0.02", Outcome::kNoAnswer, {}, std::nullopt,
       {kHttps}, "10443", "2"},
      {"version 1 router: asked again with 1", "group Sales\nversion 1\n", "", kBothPorts, "0.1", Outcome::kDone,
       {"Sales"}, std::nullopt, {}, "443", "1"},
      {"version refused twice", "group Sales\n", "loadgrouplist version 1\n", kBothPorts, "0.1",
       Outcome::kRouterRefused, {}, std::string(router::kHttpsVersionFail.en), {}, "443", "1"},
      {"softkey left out", "group Sales\ngroup softkey\ngroup Service\n", "", kBothPorts, "0.1", Outcome::kDone,
       {"Sales", "Service"}, std::nullopt, {}, "443", "2"},
      {"softkey the only group", "group softkey\n", "", kBothPorts, "0.1", Outcome::kRouterRefused, {},
       std::string(kNoGroupSetting.en), {}, "443", "2"},
      {"group_number=0 with &: empty list", "", "loadgrouplist raw version=2&status=0&group_number=0&\\n\n",
       kBothPorts, "0.1", Outcome::kDone, {}, std::nullopt, {}, "443", "2"},
      {"group_number=0 at the end", "", "loadgrouplist raw version=2&status=0&group_number=0\n", kBothPorts, "0.1",
       Outcome::kRouterRefused, {}, std::string(kNoGroupSetting.en), {}, "443", "2"},
      {"last name without line feed", "group Sales\n", "loadgrouplist noeol\n", kBothPorts, "0.1",
       Outcome::kRouterRefused, {}, kAccountData, {}, "443", "2"},
      {"status not 0", "group Sales\n", "loadgrouplist status -6\n", kBothPorts, "0.1", Outcome::kRouterRefused, {},
       kAccountData, {}, "443", "2"},
  };
  for (const GroupListCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", c.time_scale);
    // The old emulator goes before the next one starts. In the row without a router this also
    // leaves the pointer null, since StartRouter returns early there.
    router.reset();
    // The link only appends, so the texts of the row before would otherwise be compared again.
    notices.clear();
    StartRouter(kAdmin + c.groups_config, c.script, c.https_ports);
    const GroupListResult result = FetchGroupList(Link(), {address, "admin", "Adm1nPass"}, kSerial);
    EXPECT_EQ(result.outcome, c.outcome) << RouterLog();
    EXPECT_EQ(result.groups, c.groups);
    // Comparing optionals keeps "no message" apart from a message with empty text.
    EXPECT_EQ(result.message ? std::optional(result.message->en) : std::nullopt, c.message);
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(result.session.port, c.port);
    EXPECT_EQ(result.session.version, c.version);
    // All rows share tools_dir, so a log left by one fetch would lie in the folder of the next.
    // Rows with failed tries are checked too.
    EXPECT_FALSE(std::filesystem::exists(tools_dir / "getweb.log"));
  }
}

// `sent` decides both expectations: kDone with a request in the router's log, or kInputRefused
// with none.
struct LoginLengthCase {
  const char* name;
  std::string user;
  std::string password;
  bool sent;
};

TEST_F(ProvisionRouterTest, LoginOfSixteenCharactersIsRefusedBeforeAnyRequest) {
  test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.1");
  // Both are 15 characters, the longest accepted. The refused rows add one character to one of
  // them, so only the length can be the cause.
  const std::string user15(15, 'u'), password15 = "Pw3456789012345";
  StartRouter("admin " + user15 + " " + password15 + "\ngroup Sales\n", "", kBothPorts);
  const LoginLengthCase cases[] = {
      {"15 and 15", user15, password15, true},
      {"16-character user", user15 + "u", password15, false},
      {"16-character password", user15, password15 + "6", false},
  };
  for (const LoginLengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One router serves all rows, so its log still holds the request of the first row. Only the
    // text after this position belongs to the current one.
    const std::size_t requests_before = RouterLog().size();
    const GroupListResult result = FetchGroupList(Link(), {address, c.user, c.password}, kSerial);
    EXPECT_EQ(result.outcome, c.sent ? Outcome::kDone : Outcome::kInputRefused);
    const std::string new_log = RouterLog().substr(requests_before);
    EXPECT_EQ(new_log.find("loadgrouplist") != std::string::npos, c.sent) << new_log;
  }
  // Searches the log of all rows together. The 16-character password begins with these 15, so it
  // would be found as well.
  EXPECT_EQ(RouterLog().find(password15), std::string::npos);
}

// The group is fixed to Sales. The unknown group row therefore changes the router's config to
// Service instead of the page.
GroupPageValues Page(std::string host_name, MacBindingValues binding = {}) {
  GroupPageValues page;
  page.group_name = "Sales";
  page.host_name = std::move(host_name);
  page.mac_binding = std::move(binding);
  return page;
}

struct UserConfCase {
  const char* name;
  std::string config;
  std::string script;
  std::string https_ports;
  const char* time_scale;
  // Where the fetch starts. With {"10443", "2"} it tries 10443 first and then goes over to 443.
  RouterSession session;
  GroupPageValues page;
  Outcome outcome;
  std::optional<std::string> message;
  std::vector<std::string> notices;
  std::string port;     // where the fetch ended
  std::string version;  // the reply's version
  std::string log_note;  // what the router's log says it was sent; "" for no request at all
};

// Both texts must parse, since the results are dereferenced unchecked. The addresses differ in the
// last byte, and the router is expected to log macbind=2 for them.
MacBindingValues BothBound() {
  return CollectMacBinding(true, *ParseMacAddress("00-1A-2B-3C-4D-5E"), *ParseMacAddress("00-1A-2B-3C-4D-5F"));
}

TEST_F(ProvisionRouterTest, UserConfTable) {
  // The two wanip lines come back as the first two server addresses, and the third stays empty.
  const std::string sales = "group Sales\nwanip 10.1.1.1\nwanip 10.1.1.2\n";
  const std::string host20(20, 'h');
  // Stops right after "QSERVER_CERT=", so each row adds its own ending: a real certificate without
  // a line feed, or a line end after text that is no certificate.
  const std::string raw_reply =
      "loaduserconf raw version=2&status=0&grpname=Sales&accesscode=Xk3v9QpL2mN8rT5w&QSERVER_IP1=10.1.1.1&"
      "QSERVER_CERT=";
  // A failure on 10443 is told even though 443 then answers, unlike the group list, where 443
  // fails silently before 10443.
  const UserConfCase cases[] = {
      {"plain", sales, "", kBothPorts, "0.1", {}, Page("alice"), Outcome::kDone, std::nullopt, {}, "443", "2",
       "accountname=alice macbind=0"},
      {"20-character host name is sent", sales, "", kBothPorts, "0.1", {}, Page(host20), Outcome::kDone,
       std::nullopt, {}, "443", "2", "accountname=" + host20 + " macbind=0"},
      {"21-character host name is not", sales, "", kBothPorts, "0.1", {}, Page(host20 + "h"),
       Outcome::kInputRefused, std::string(kHostNameTooLong.en), {}, "443", "2", ""},
      {"both MACs bound", sales, "", kBothPorts, "0.1", {}, Page("bob", BothBound()), Outcome::kDone, std::nullopt,
       {}, "443", "2", "accountname=bob macbind=2"},
      {"10443 fails, 443 answers", sales, "", "443", "0.05", {"10443", "2"}, Page("carol"), Outcome::kDone,
       std::nullopt, {kHttps}, "443", "2", "accountname=carol"},
      {"version 1 router: asked again with 1", sales + "version 1\n", "", kBothPorts, "0.1", {}, Page("dave"),
       Outcome::kDone, std::nullopt, {}, "443", "1", "accountname=dave"},
      {"certificate without line feed", sales, raw_reply + test_support::SampleCertificateLine() + "\n", kBothPorts,
       "0.1", {}, Page("erin"), Outcome::kRouterRefused, kAccountData, {}, "443", "2", "loaduserconf"},
      {"certificate text that is no certificate", sales, raw_reply + "MIIBcert\\r\\n\n", kBothPorts, "0.1", {},
       Page("erin"), Outcome::kRouterRefused, kAccountData, {}, "443", "2", "loaduserconf"},
      {"unknown group", "group Service\n", "", kBothPorts, "0.1", {}, Page("frank"), Outcome::kRouterRefused,
       kAccountData, {}, "443", "2", "loaduserconf"},
  };
  for (const UserConfCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", c.time_scale);
    router.reset();
    notices.clear();
    StartRouter(kAdmin + c.config, c.script, c.https_ports);
    const UserConfResult result = FetchUserConf(Link(), {address, "admin", "Adm1nPass"}, c.session, kSerial, c.page);
    EXPECT_EQ(result.outcome, c.outcome) << RouterLog();
    EXPECT_EQ(result.message ? std::optional(result.message->en) : std::nullopt, c.message);
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(result.session.port, c.port);
    // Only an accepted reply has values to compare, and `version` may be dereferenced only then.
    // For refused rows the version column is not checked.
    if (c.outcome == Outcome::kDone) {
      EXPECT_EQ(*result.reply.version, c.version);
      EXPECT_EQ(result.reply.group_name, "Sales");
      // The rows' config names no access code, so the length is checked rather than a value.
      EXPECT_EQ(result.reply.access_code.size(), 16u);
      EXPECT_EQ(result.reply.server_addresses[0], "10.1.1.1");
      EXPECT_EQ(result.reply.server_addresses[1], "10.1.1.2");
      EXPECT_EQ(result.reply.server_addresses[2], "");
      // The certificate the router's HTTPS ports present, for the key to pin.
      EXPECT_EQ(result.reply.certificate, test_support::CertificateLine(router->ServerCertificateFile()));
    }
    const std::string log = RouterLog();
    // For refused replies the note is just "loaduserconf", which shows that the request did reach
    // the router and the refusal came afterwards.
    if (c.log_note.empty()) {
      EXPECT_EQ(log.find("loaduserconf"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(c.log_note), std::string::npos) << log;
    }
    // The reply held the access code: it does not stay behind.
    EXPECT_FALSE(std::filesystem::exists(tools_dir / "loaduserconf2.txt"));
  }
}

// How often the router's log shows requests of `name` ("loadgrouplist", ...).
int RequestCount(const std::string& log, const std::string& name) {
  int count = 0;
  for (std::size_t at = log.find(" " + name + "#"); at != std::string::npos; at = log.find(" " + name + "#", at + 1)) {
    ++count;
  }
  return count;
}

// A wrong router password: the router answers HTTP 401. Both ports are still asked three
// times each, as the order of ports has it, each refusal ending its wait at once; the
// fetch ends refused with the message that says what the router refused, and the HTTPS
// notice does not come.
TEST_F(ProvisionRouterTest, AWrongPasswordIsToldAsARefusedLogin) {
  test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.1");
  StartRouter(kAdmin + std::string("group Sales\n"), "", kBothPorts);
  const RouterLogin wrong{address, "admin", "Wr0ngPass"};
  const std::string refused(texts::kRouterLoginRefused.en);

  const GroupListResult groups = FetchGroupList(Link(), wrong, kSerial);
  EXPECT_EQ(groups.outcome, Outcome::kRouterRefused);
  EXPECT_EQ(groups.message ? groups.message->en : "", refused);
  EXPECT_EQ(groups.session.port, "10443");
  EXPECT_EQ(RequestCount(RouterLog(), "loadgrouplist"), 6) << RouterLog();

  const UserConfResult conf = FetchUserConf(Link(), wrong, {"10443", "2"}, kSerial, Page("alice"));
  EXPECT_EQ(conf.outcome, Outcome::kRouterRefused);
  EXPECT_EQ(conf.message ? conf.message->en : "", refused);
  EXPECT_EQ(RequestCount(RouterLog(), "loaduserconf"), 6) << RouterLog();
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(RouterLog().find("Wr0ngPass"), std::string::npos);
}

TEST_F(ProvisionRouterTest, GetwebMissingIsToldOnEachPort) {
  test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "0.02");
  StartRouter(kAdmin + std::string("group Sales\n"), "", kBothPorts);
  // The router listens and has a group, so the missing program is the only reason for the failure.
  std::filesystem::remove(tools_dir / "getweb");
  const GroupListResult result = FetchGroupList(Link(), {address, "admin", "Adm1nPass"}, kSerial);
  EXPECT_EQ(result.outcome, Outcome::kNoAnswer);
  const std::string driver(texts::kDriverMissing.en);
  // One notice for each of the two ports. A missing program is told on the first port too, where a
  // failed connection stays silent.
  EXPECT_EQ(notices, (std::vector<std::string>{driver, driver}));
}

}  // namespace
}  // namespace vexakey::provision
