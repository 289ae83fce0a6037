// What the tunnel step waits before the state query goes through the tunnel, per OS
// class. The Windows tools only start their commands, so after their own pauses the
// system is given 1000 ms to take the policy up; strongSwan's initiate returns once
// charon has reported the child SA established, and a router on this PC is reached
// without a tunnel: neither waits. getweb and swanctl are played by the launcher, and
// every pause shows among the worker's lines at the moment it is asked for.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "connect_worker.h"
#include "connection_fixture.h"
#include "connection_state.h"
#include "vexakey/host/host_state.h"
#include "vexakey/platform/pause_seam.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"

namespace vexakey::connection {
namespace {

constexpr const char* kTunnelLine = "detail 0 Set up VPN tunnel. (Local IP = 10.1.2.3)";
constexpr const char* kEstablishingLine = "progress 0 Establishing VPN connection to router.";

// While it lives, pauses return at once and add "pause <ms>" to `lines`. The worker runs
// on the test's thread, the only one that pauses here.
class PausesAmongLines {
 public:
  explicit PausesAmongLines(std::vector<std::string>& lines) {
    lines_ = &lines;
    platform::SetPauseInterceptor(&Note);
  }
  ~PausesAmongLines() {
    platform::SetPauseInterceptor(nullptr);
    lines_ = nullptr;
  }
  PausesAmongLines(const PausesAmongLines&) = delete;
  PausesAmongLines& operator=(const PausesAmongLines&) = delete;

 private:
  static void Note(int milliseconds) { lines_->push_back("pause " + std::to_string(milliseconds)); }
  static inline std::vector<std::string>* lines_ = nullptr;
};

// charon through swanctl: nothing else loaded, the connection taken, the child SA up.
std::optional<std::string> CharonAnswer(const std::string& command_text) {
  if (command_text.find(" --list-conns ") != std::string::npos) return "list-conns reply {}\n";
  if (command_text.find(" --load-conns ") != std::string::npos) {
    return "loaded connection 'vexakey'\nsuccessfully loaded 1 connections, 0 unloaded\n";
  }
  if (command_text.find(" --initiate ") != std::string::npos) {
    return "[IKE] CHILD_SA vexakey{1} established\ninitiate completed successfully\n";
  }
  return "loaded ike secret 'ike-vexakey'\n";
}

// The pauses asked for between the tunnel's detail line and the line that follows the
// installation; nothing when either line is missing.
std::optional<std::vector<int>> PausesOfTheTunnelStep(const std::vector<std::string>& lines) {
  const auto from = std::find(lines.begin(), lines.end(), kTunnelLine);
  const auto to = std::find(from, lines.end(), kEstablishingLine);
  if (from == lines.end() || to == lines.end()) return std::nullopt;
  std::vector<int> pauses;
  for (auto line = from; line != to; ++line) {
    if (line->starts_with("pause ")) pauses.push_back(std::stoi(line->substr(6)));
  }
  return pauses;
}

class TunnelPauseTest : public PlayedGetwebTest {
 protected:
  TunnelPauseTest() {
    UseProfile({"10.20.30.40"});
    launcher.OnCapture(CharonAnswer);
  }
};

TEST_F(TunnelPauseTest, OnlyTheWindowsClassesGiveTheTunnelTimeBeforeTheStateQuery) {
  const platform::OsVersion kLinux{6, 1, 0, platform::kPlatformLinux};
  // SetIPSec: the tool file written out (500), its seven commands (200 each), the file
  // deleted (200); netsh: its two commands.
  const std::vector<int> set_ipsec = {500, 200, 200, 200, 200, 200, 200, 200, 200, 1000};
  const std::vector<int> netsh = {200, 200, 1000};
  const struct {
    const char* name;
    platform::OsVersion version;
    bool strongswan;     // swanctl and charon's socket are there
    const char* lan_ip;  // the router's LAN address
    const char* os_class;
    std::vector<int> pauses;  // of the tunnel step
  } cases[] = {
      {"Windows 2000", {5, 0, 2195, platform::kPlatformWin32Nt}, false, "10.9.9.9", "2000", set_ipsec},
      {"Windows XP", {5, 1, 2600, platform::kPlatformWin32Nt}, false, "10.9.9.9", "xp", set_ipsec},
      {"Windows 7", {6, 1, 7601, platform::kPlatformWin32Nt}, false, "10.9.9.9", "vista", netsh},
      {"Linux with strongSwan", kLinux, true, "10.9.9.9", "linux", {}},
      {"Linux with strongSwan, a router on this PC", kLinux, true, "127.0.0.9", "linux", {}},
      {"Linux without strongSwan, a router on this PC", kLinux, false, "127.0.0.9", "other", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRetryState();
    launcher.ClearCalls();
    dialog.lines.clear();
    tunnel::g_bIpsecApplied = false;
    played.lan_ip = c.lan_ip;
    fake_host.os_version = [version = c.version] { return version; };
    std::optional<StrongswanStandIn> strongswan;
    std::optional<test_support::ScopedEnv> no_strongswan;
    if (c.strongswan) {
      strongswan.emplace(dir.path(), "", true);
    } else {
      no_strongswan.emplace("VEXAKEY_SWANCTL", "");
    }
    {
      const PausesAmongLines pauses(dialog.lines);
      ConnectWorker(fake_host, dialog);
    }
    EXPECT_EQ(tunnel::g_szOsClass, c.os_class);
    EXPECT_EQ(PausesOfTheTunnelStep(dialog.lines), c.pauses) << ::testing::PrintToString(dialog.lines);
    EXPECT_TRUE(Requested("getsysinfo.txt"));
    EXPECT_TRUE(dialog.Has("result 1")) << ::testing::PrintToString(dialog.lines);
  }
}

}  // namespace
}  // namespace vexakey::connection
