// What the fetches send and how often: a launcher that plays getweb records every
// command line and the URL handed over beside it, and pauses return at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "test_certificates.h"
#include "vexakey/platform/fake_launcher.h"
#include "vexakey/platform/pause_recorder.h"
#include "vexakey/provision/group_list_fetch.h"
#include "vexakey/provision/user_conf_fetch.h"

namespace vexakey::provision {
namespace {

constexpr const char* kSerial = "0102030405060708";

void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The reply file named after "-O" in a getweb command line.
std::string ReplyFileOf(const std::string& command) {
  const std::size_t at = command.find(" -O ") + 4;
  return command.substr(at, command.find(' ', at) - at);
}

class ProvisionRequestsTest : public ::testing::Test {
 protected:
  // `answer` gives the reply for a URL; "" plays a router that does not answer.
  void PlayGetweb(std::function<std::string(const std::string&)> answer) {
    launcher.OnStart([this, answer](const platform::FakeLauncher::Call& call) {
      const std::string reply = answer(UrlOf(call));
      const std::string file = ReplyFileOf(call.command_text);
      if (reply.empty()) {
        WriteFile(call.working_dir / "getweb.log", "ERROR: Couldn't connect to server\n");
      } else {
        WriteFile(call.working_dir / file, reply);
        WriteFile(call.working_dir / "getweb.log", "`" + file + "' saved [" + std::to_string(reply.size()) + "]\n");
      }
      return true;
    });
  }

  std::vector<std::string> Commands() const { return launcher.CommandTexts(); }
  // The URLs getweb was handed on its descriptor, in order.
  std::vector<std::string> Urls() const {
    std::vector<std::string> urls;
    for (const auto& call : launcher.Calls()) urls.push_back(UrlOf(call));
    return urls;
  }
  static std::string UrlOf(const platform::FakeLauncher::Call& call) {
    if (!call.input || call.input->fd != 3 || !call.input->data.ends_with("\n")) return "(no URL handed over)";
    return call.input->data.substr(0, call.input->data.size() - 1);
  }

  RouterLink Link() { return {launcher, dir.path(), [this](const Message& m) { notices.push_back(m.en); }}; }

  test_support::TempDir dir;
  platform::FakeLauncher launcher;
  platform::PauseRecorder pauses;
  std::vector<std::string> notices;
};

std::size_t CountWith(const std::vector<std::string>& commands, const std::string& part) {
  std::size_t count = 0;
  for (const std::string& command : commands) count += command.find(part) != std::string::npos;
  return count;
}

TEST_F(ProvisionRequestsTest, GroupListTriesThreeTimesOnEachPort) {
  PlayGetweb([](const std::string&) { return std::string(); });
  const GroupListResult result = FetchGroupList(Link(), {"10.0.0.1", "admin", "Adm1nPass"}, kSerial);
  EXPECT_EQ(result.outcome, Outcome::kNoAnswer);
  const auto urls = Urls();
  ASSERT_EQ(urls.size(), 6u);
  EXPECT_EQ(CountWith({urls.begin(), urls.begin() + 3}, "@10.0.0.1:443/"), 3u);
  EXPECT_EQ(CountWith({urls.begin() + 3, urls.end()}, "@10.0.0.1:10443/"), 3u);
  EXPECT_EQ(urls.front(),
            "https://admin:Adm1nPass@10.0.0.1:443/"
            "usbPrivilege.htm?version=2&username=admin&password=Adm1nPass&usbsn=0102030405060708&cmd=loadgrouplist");
  // The password is in the URL, twice, and in no command line.
  EXPECT_EQ(Commands(), std::vector<std::string>(6, "getweb -t 1 -T 45 -o getweb.log -O loadgrouplist.txt -u 3"));
  EXPECT_EQ(notices, std::vector<std::string>{"Connection fail from program to router with HTTPS."});
}

TEST_F(ProvisionRequestsTest, VersionDowngradeAsksOnceMoreOnTheSamePort) {
  PlayGetweb([](const std::string& url) -> std::string {
    if (url.find(":443/") != std::string::npos) return "";
    return url.find("version=2") != std::string::npos ? "version=1&status=-2&\n"
                                                   : "version=1&status=0&group_number=1&grpname_1=Sales\n";
  });
  const GroupListResult result = FetchGroupList(Link(), {"10.0.0.1", "admin", "Adm1nPass"}, kSerial);
  ASSERT_EQ(result.outcome, Outcome::kDone);
  const auto urls = Urls();
  ASSERT_EQ(urls.size(), 5u);
  EXPECT_EQ(CountWith(urls, ":10443/usbPrivilege.htm?version=2&"), 1u);
  EXPECT_EQ(CountWith(urls, ":10443/usbPrivilege.htm?version=1&"), 1u);
  EXPECT_EQ(result.session.port, "10443");
  EXPECT_EQ(result.session.version, "1");
  EXPECT_TRUE(notices.empty());
}

// A certificate text that getweb could not pin the router to never reaches a key; the
// requests of a provisioning are pinned to nothing (the key's router is not known yet),
// whatever the administrator's own environment holds.
TEST_F(ProvisionRequestsTest, AReplyWhoseCertificateTextIsNoCertificateIsRefused) {
  PlayGetweb([](const std::string&) {
    return std::string("version=2&status=0&grpname=Sales&accesscode=Xk3v9QpL2mN8rT5w&QSERVER_IP1=10.0.0.1&"
                       "QSERVER_CERT=MIIBcert\n");
  });
  const test_support::ScopedEnv own("VEXAKEY_ROUTER_CERT", test_support::SampleCertificateLine());
  GroupPageValues page;
  page.group_name = "Sales";
  page.host_name = "alice";
  const UserConfResult result = FetchUserConf(Link(), {"10.0.0.1", "admin", "Adm1nPass"}, {"443", "2"}, kSerial, page);
  EXPECT_EQ(result.outcome, Outcome::kRouterRefused);
  ASSERT_TRUE(result.message);
  EXPECT_EQ(result.message->en, "Fail to get the specific account data from router.");
  EXPECT_EQ(result.reply.certificate, "");
  ASSERT_EQ(launcher.Calls().size(), 1u);
  EXPECT_EQ(launcher.Calls()[0].environment, (platform::ExtraEnvironment{{"VEXAKEY_ROUTER_CERT", ""}}));
}

struct MacFormCase {
  const char* name;
  bool bind;
  const char* mac1;
  const char* mac2;
  const char* query;  // from macbind= up to grpname=
};

TEST_F(ProvisionRequestsTest, MacBindingTravelsInTheProvisioningForm) {
  PlayGetweb([certificate = test_support::SampleCertificateLine()](const std::string&) {
    return "version=2&status=0&grpname=Sales&accesscode=Xk3v9QpL2mN8rT5w&QSERVER_IP1=10.0.0.1&QSERVER_CERT=" +
           certificate + "\n";
  });
  constexpr const char* kZero = "00-00-00-00-00-00";
  const MacFormCase cases[] = {
      {"not bound", false, "00-1a-2b-3c-4d-5e", kZero, "macbind=0&grpname="},
      {"MAC1", true, "00-1a-2b-3c-4d-5e", kZero, "macbind=1&mac1=00-1A-2B-3C-4D-5E&grpname="},
      {"MAC2 only", true, kZero, "0:1a:2b:3c:4d:5f", "macbind=1&mac1=00-1A-2B-3C-4D-5F&grpname="},
      {"both", true, "00-1a-2b-3c-4d-5e", "00-1a-2b-3c-4d-5f",
       "macbind=2&mac1=00-1A-2B-3C-4D-5E&mac2=00-1A-2B-3C-4D-5F&grpname="},
  };
  for (const MacFormCase& c : cases) {
    SCOPED_TRACE(c.name);
    launcher.ClearCalls();
    GroupPageValues page;
    page.group_name = "Sales";
    page.host_name = "alice";
    page.mac_binding = CollectMacBinding(c.bind, *ParseMacAddress(c.mac1), *ParseMacAddress(c.mac2));
    const UserConfResult result =
        FetchUserConf(Link(), {"10.0.0.1", "admin", "Adm1nPass"}, {"10443", "2"}, kSerial, page);
    ASSERT_EQ(result.outcome, Outcome::kDone);
    ASSERT_EQ(Commands(), std::vector<std::string>{"getweb -t 1 -T 45 -o getweb.log -O loaduserconf2.txt -u 3"});
    EXPECT_EQ(Urls().at(0),
              "https://admin:Adm1nPass@10.0.0.1:10443/"
              "usbPrivilege.htm?version=2&username=admin&password=Adm1nPass&cmd=loaduserconf&" +
                  std::string(c.query) + "Sales&usbsn=0102030405060708&accountname=alice");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "loaduserconf2.txt"));
  }
}

TEST_F(ProvisionRequestsTest, UserConfGoesBackFrom10443To443AndNoFurther) {
  PlayGetweb([](const std::string&) { return std::string(); });
  GroupPageValues page;
  page.group_name = "Sales";
  page.host_name = "alice";
  const UserConfResult result = FetchUserConf(Link(), {"10.0.0.1", "admin", "Adm1nPass"}, {"10443", "2"}, kSerial, page);
  EXPECT_EQ(result.outcome, Outcome::kNoAnswer);
  EXPECT_FALSE(result.message);
  const auto urls = Urls();
  ASSERT_EQ(urls.size(), 6u);
  EXPECT_EQ(CountWith({urls.begin(), urls.begin() + 3}, ":10443/"), 3u);
  EXPECT_EQ(CountWith({urls.begin() + 3, urls.end()}, ":443/"), 3u);
  // Told once, after the last try on 10443; the final failure on 443 says nothing.
  EXPECT_EQ(notices, std::vector<std::string>{"Connection fail from program to router with HTTPS."});

  launcher.ClearCalls();
  notices.clear();
  const UserConfResult on_443 = FetchUserConf(Link(), {"10.0.0.1", "admin", "Adm1nPass"}, {"443", "2"}, kSerial, page);
  EXPECT_EQ(on_443.outcome, Outcome::kNoAnswer);
  EXPECT_EQ(Urls().size(), 3u);
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace vexakey::provision
