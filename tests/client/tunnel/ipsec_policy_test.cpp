// ApplyIpsecPolicy against a fake launcher, recorded pauses and a recorded dialog: what
// runs, in which order, with which pauses, for each OS class and mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "ipsec_expected_commands.h"
#include "temp_dir.h"
#include "vexakey/platform/fake_launcher.h"
#include "vexakey/platform/pause_recorder.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/ipsec_tool_resource.h"

namespace {

using namespace vexakey::tunnel;
using vexakey::platform::FakeLauncher;

// Everything the routine did, in order, pauses included.
class Timeline {
 public:
  void Note(const std::string& event) {
    TakePauses();
    events_.push_back(event);
  }
  std::vector<std::string> Events() {
    TakePauses();
    return events_;
  }
  void Clear() {
    TakePauses();
    events_.clear();
  }

 private:
  void TakePauses() {
    const std::vector<int> pauses = pauses_.Pauses();
    for (; seen_ < pauses.size(); ++seen_) events_.push_back("pause " + std::to_string(pauses[seen_]));
  }

  vexakey::platform::PauseRecorder pauses_;
  std::size_t seen_ = 0;
  std::vector<std::string> events_;
};

class RecordedDialog final : public IpsecDialogRequests {
 public:
  explicit RecordedDialog(Timeline& timeline) : timeline_(timeline) {}
  void CloseRunValue(int mode) override { timeline_.Note("close run value " + std::to_string(mode)); }
  void StopTimers() override { timeline_.Note("stop timers"); }
  void EndOfCall() override { timeline_.Note("end of call"); }

 private:
  Timeline& timeline_;
};

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> RecorderProgram() {
  const auto resource = FindProgramResource(kToolResourceXp, kToolResourceXpNumber);
  const auto tool = resource ? ParseToolResource(*resource) : std::nullopt;
  return tool ? std::vector<std::uint8_t>(tool->program.begin(), tool->program.end()) : std::vector<std::uint8_t>{};
}

// Each command's start followed by its pause.
std::vector<std::string> Runs(const std::vector<std::string>& commands) {
  std::vector<std::string> events;
  for (const std::string& command : commands) {
    events.push_back("start " + command);
    events.push_back("pause 200");
  }
  return events;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class IpsecPolicyTest : public ::testing::Test {
 protected:
  IpsecPolicyTest() {
    g_bIpsecApplied = false;
    launcher_.OnStart([this](const FakeLauncher::Call& call) {
      timeline_.Note("start " + call.command_text);
      const std::filesystem::path tool = dir_.path() / "SetIPSec.exe";
      if (std::filesystem::exists(tool)) {
        tool_bytes_ = FileBytes(tool);
        struct stat status {};
        ::stat(tool.c_str(), &status);
        tool_mode_ = status.st_mode & 07777;
      }
      return true;
    });
  }

  bool Apply(int mode, std::string_view os_class) { return ApplyIpsecPolicy(mode, os_class, tunnel_, host_); }
  void StartAfresh() {
    timeline_.Clear();
    launcher_.ClearCalls();
    tunnel_ = ipsec_test::Tunnel();
    g_bIpsecApplied = false;
  }
  bool ToolFileLeft() const { return std::filesystem::exists(dir_.path() / "SetIPSec.exe"); }

  test_support::TempDir dir_;
  Timeline timeline_;
  FakeLauncher launcher_;
  RecordedDialog dialog_{timeline_};
  std::vector<std::string> looked_up_;
  IpsecHost host_{.launcher = launcher_,
                  .working_dir = dir_.path(),
                  .dialog = dialog_,
                  .resolve = [this](std::string_view name) -> std::optional<std::string> {
                    looked_up_.emplace_back(name);
                    return std::nullopt;
                  }};
  TunnelParameters tunnel_ = ipsec_test::Tunnel();
  std::vector<std::uint8_t> tool_bytes_;
  unsigned tool_mode_ = 0;
};

TEST_F(IpsecPolicyTest, EachClassAndModeRunsItsStepsInOrder) {
  using ipsec_test::kConsecInstall, ipsec_test::kConsecRemove, ipsec_test::kSetIpsecInstall,
      ipsec_test::kSetIpsecRemove;
  const struct {
    const char* os_class;
    int mode;
    std::vector<std::string> events;
    bool applied;
  } cases[] = {
      {"xp", IPSEC_APPLY,
       Join({{"close run value 1", "pause 500"}, Runs(kSetIpsecInstall), {"pause 200", "end of call"}}), true},
      {"2000", IPSEC_APPLY,
       Join({{"close run value 1", "pause 500"}, Runs(kSetIpsecInstall), {"pause 200", "end of call"}}), true},
      {"xp", IPSEC_REMOVE,
       Join({{"close run value 2", "pause 500"}, Runs(kSetIpsecRemove), {"stop timers", "pause 200", "end of call"}}),
       false},
      {"2000", IPSEC_REMOVE,
       Join({{"close run value 2", "pause 500"}, Runs(kSetIpsecRemove), {"stop timers", "pause 200", "end of call"}}),
       false},
      {"vista", IPSEC_APPLY, Join({{"close run value 1"}, Runs(kConsecInstall), {"end of call"}}), true},
      {"vista", IPSEC_REMOVE, Join({{"close run value 2"}, Runs(kConsecRemove), {"stop timers", "end of call"}}),
       false},
      {"other", IPSEC_APPLY, {"close run value 1", "end of call"}, true},
      {"other", IPSEC_REMOVE, {"close run value 2", "stop timers", "end of call"}, false},
      // A class without a tool of its own is treated as "other".
      {"os2", IPSEC_APPLY, {"close run value 1", "end of call"}, true},
  };
  for (const auto& c : cases) {
    StartAfresh();
    EXPECT_TRUE(Apply(c.mode, c.os_class)) << c.os_class << " " << c.mode;
    EXPECT_EQ(timeline_.Events(), c.events) << c.os_class << " " << c.mode;
    EXPECT_EQ(g_bIpsecApplied.load(), c.applied) << c.os_class << " " << c.mode;
    for (const FakeLauncher::Call& call : launcher_.Calls()) {
      EXPECT_EQ(call.kind, FakeLauncher::Kind::kStartWatched) << call.command_text;
      EXPECT_EQ(call.working_dir, dir_.path()) << call.command_text;
    }
    EXPECT_FALSE(ToolFileLeft()) << c.os_class << " " << c.mode;
  }
}

TEST_F(IpsecPolicyTest, TheToolFileIsThereWhileTheCommandsRunAndGoneAfter) {
  for (const int mode : {IPSEC_APPLY, IPSEC_REMOVE}) {
    tool_bytes_.clear();
    ASSERT_TRUE(Apply(mode, "xp"));
    EXPECT_EQ(tool_bytes_, RecorderProgram()) << mode;
    EXPECT_FALSE(tool_bytes_.empty());
    EXPECT_EQ(tool_mode_, 0700u);
    EXPECT_FALSE(ToolFileLeft()) << mode;
  }
}

// Started without its file, "SetIPSec" would be looked up on PATH and whatever was found
// there would get the preshared key on its command line.
TEST_F(IpsecPolicyTest, AToolFileThatCannotBeWrittenStartsNoCommand) {
  host_.working_dir = dir_.path() / "missing";
  ASSERT_TRUE(Apply(IPSEC_APPLY, "xp"));
  EXPECT_TRUE(launcher_.Calls().empty());
  EXPECT_TRUE(g_bIpsecApplied);
  ASSERT_TRUE(Apply(IPSEC_REMOVE, "xp"));
  EXPECT_TRUE(launcher_.Calls().empty());
  EXPECT_EQ(timeline_.Events().back(), "end of call");
}

TEST_F(IpsecPolicyTest, VistaReplacesARouterNameByItsAddressForLaterRequests) {
  tunnel_.router_address = "router.example.net";
  host_.resolve = [this](std::string_view name) -> std::optional<std::string> {
    looked_up_.emplace_back(name);
    return "203.0.113.5";
  };
  ASSERT_TRUE(Apply(IPSEC_APPLY, "vista"));
  EXPECT_EQ(looked_up_, std::vector<std::string>{"router.example.net"});
  EXPECT_EQ(launcher_.CommandTexts(), ipsec_test::kConsecInstall);
  EXPECT_EQ(tunnel_.router_address, "203.0.113.5");
}

TEST_F(IpsecPolicyTest, VistaKeepsTheNameWhenItDoesNotResolveToAnAddress) {
  const std::optional<std::string> answers[] = {std::nullopt, "203.0.113.5 remotetunnelendpoint=x", ""};
  for (const auto& answer : answers) {
    launcher_.ClearCalls();
    tunnel_.router_address = "router.example.net";
    host_.resolve = [&answer](std::string_view) { return answer; };
    ASSERT_TRUE(Apply(IPSEC_APPLY, "vista"));
    EXPECT_EQ(tunnel_.router_address, "router.example.net");
    const std::vector<std::string> commands = launcher_.CommandTexts();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_NE(commands[1].find(" remotetunnelendpoint=router.example.net protocol=any "), std::string::npos)
        << commands[1];
  }
}

TEST_F(IpsecPolicyTest, OnlyVistaResolvesTheRouterName) {
  tunnel_.router_address = "router.example.net";
  ASSERT_TRUE(Apply(IPSEC_APPLY, "xp"));
  EXPECT_TRUE(looked_up_.empty());
  ASSERT_EQ(launcher_.CommandTexts().size(), 7u);
  EXPECT_NE(launcher_.CommandTexts()[4].find(" -t \"router.example.net\" "), std::string::npos);
}

TEST_F(IpsecPolicyTest, ValuesThatFailTheirChecksRunNothing) {
  const struct {
    const char* what;
    std::string TunnelParameters::*field;
    const char* value;
  } cases[] = {
      {"local address with a second argument", &TunnelParameters::local_ip, "192.168.1.10 -x"},
      {"local address as a name", &TunnelParameters::local_ip, "pc.example.net"},
      {"router address with a quote", &TunnelParameters::router_address, "203.0.113.5\" -w REG"},
      {"empty router address", &TunnelParameters::router_address, ""},
      {"subnet without prefix", &TunnelParameters::secure_subnet, "10.1.0.0"},
      {"subnet prefix 33", &TunnelParameters::secure_subnet, "10.1.0.0/33"},
      {"subnet with a blank", &TunnelParameters::secure_subnet, "10.1.0.0/16 -x"},
      {"IKE of one field", &TunnelParameters::ike, "3des"},
      {"IKE hash with a quote", &TunnelParameters::ike, "3des-sh\"a1-modp1024-28800"},
      {"ESP with a blank", &TunnelParameters::esp, "des md5-nopfs-3600"},
      {"ESP with a bracket", &TunnelParameters::esp, "des]-md5-nopfs-3600"},
      {"key with a blank", &TunnelParameters::psk, "secret -w REG"},
      {"key with a quote", &TunnelParameters::psk, "secret\"x"},
      {"key with a backslash", &TunnelParameters::psk, "secret\\"},
      {"empty key", &TunnelParameters::psk, ""},
  };
  for (const char* os_class : {"xp", "vista", "other"}) {
    for (const auto& c : cases) {
      StartAfresh();
      tunnel_.*c.field = c.value;
      EXPECT_FALSE(Apply(IPSEC_APPLY, os_class)) << os_class << ": " << c.what;
      EXPECT_EQ(timeline_.Events(), std::vector<std::string>{"end of call"}) << os_class << ": " << c.what;
      EXPECT_TRUE(launcher_.Calls().empty()) << os_class << ": " << c.what;
      EXPECT_FALSE(g_bIpsecApplied) << os_class << ": " << c.what;
      EXPECT_FALSE(ToolFileLeft()) << os_class << ": " << c.what;
    }
  }
}

TEST_F(IpsecPolicyTest, AnUnknownModeDoesNothingButEndTheCall) {
  EXPECT_FALSE(Apply(0, "xp"));
  EXPECT_FALSE(Apply(3, "vista"));
  EXPECT_EQ(timeline_.Events(), (std::vector<std::string>{"end of call", "end of call"}));
  EXPECT_TRUE(launcher_.Calls().empty());
}

TEST_F(IpsecPolicyTest, AProgramThatKeepsRunningStillGetsItsPause) {
  launcher_.SetWatchedProgramsExit(false);
  ASSERT_TRUE(Apply(IPSEC_REMOVE, "vista"));
  EXPECT_EQ(timeline_.Events(), Join({{"close run value 2"}, Runs(ipsec_test::kConsecRemove),
                                      {"stop timers", "end of call"}}));
}

}  // namespace
