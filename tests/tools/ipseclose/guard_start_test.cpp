// The client's side: the "linux" class, through the system launcher, starts the built
// guard with each tunnel it installs, in a session of its own; each removal ends it, and
// an installation that replaces the tunnel leaves one guard, not two.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <sstream>

#include "file_facts.h"
#include "guard_world.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/tunnel_guard.h"

namespace guard_test {
namespace {

using namespace vexakey::tunnel;

class NoRequests final : public IpsecDialogRequests {
 public:
  void CloseRunValue(int) override {}
  void StopTimers() override {}
  void EndOfCall() override {}
};

// The guards this process started that still run: children whose program is `guard`.
std::vector<pid_t> RunningGuards(const std::filesystem::path& guard) {
  std::vector<pid_t> found;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_error;
    if (std::filesystem::read_symlink(it->path() / "exe", link_error) != guard) continue;
    // "pid (comm) state ppid ..."; the program's name holds no ')'.
    std::istringstream stat(test_support::FileText(it->path() / "stat"));
    std::string pid, comm, state;
    pid_t parent = 0;
    stat >> pid >> comm >> state >> parent;
    if (parent == ::getpid() && state != "Z") found.push_back(std::stoi(pid));
  }
  return found;
}

class GuardStartTest : public ::testing::Test {
 protected:
  GuardStartTest() { host_.tunnel_guard = world_.base / "ipseclose"; }

  void Apply(int mode) {
    ASSERT_TRUE(ApplyIpsecPolicy(mode, "linux", tunnel_, host_));
    ASSERT_FALSE(host_.tunnel_failed);
  }
  // Waits until exactly `count` guards run; their ids.
  std::vector<pid_t> Guards(std::size_t count) {
    std::vector<pid_t> guards;
    GuardWorld::WaitUntil([&] {
      guards = RunningGuards(host_.tunnel_guard);
      return guards.size() == count;
    });
    return guards;
  }

  GuardWorld world_;
  NoRequests requests_;
  IpsecHost host_{vexakey::platform::SystemLauncher(), world_.working, requests_};
  TunnelParameters tunnel_{"10.99.1.2", "10.99.1.1", "192.168.1.0/24", "3des-sha1-modp1024-28800",
                           "3des-sha1-modp1024-3600", "GuardPsk7"};
};

TEST_F(GuardStartTest, OneGuardPerTunnelThroughReconnectsAndNoneAfterADisconnect) {
  Apply(IPSEC_APPLY);
  const std::vector<pid_t> first = Guards(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(test_support::FileText("/proc/" + std::to_string(first[0]) + "/cmdline"),
            host_.tunnel_guard.string() + '\0' + "--guard" + '\0' + std::to_string(::getpid()) + '\0');
  EXPECT_NE(::getsid(first[0]), ::getsid(0)) << "the guard would end with the client's session";
  std::error_code error;
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(first[0]) + "/cwd", error), world_.working);
  EXPECT_TRUE(GuardWorld::WaitUntil([&] { return world_.Marker() == std::to_string(first[0]); }));

  Apply(IPSEC_REMOVE);
  EXPECT_EQ(Guards(0), std::vector<pid_t>{});

  Apply(IPSEC_APPLY);
  const std::vector<pid_t> second = Guards(1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(GuardWorld::WaitUntil([&] { return world_.Marker() == std::to_string(second[0]); }));
  Apply(IPSEC_APPLY);  // the next pass installs again without removing
  EXPECT_TRUE(GuardWorld::WaitUntil(
      [&] { return !world_.Marker().empty() && world_.Marker() != std::to_string(second[0]); }));
  const std::vector<pid_t> third = Guards(1);
  ASSERT_EQ(third.size(), 1u) << "guards piled up";
  EXPECT_NE(third[0], second[0]);

  Apply(IPSEC_REMOVE);
  EXPECT_EQ(Guards(0), std::vector<pid_t>{});
  EXPECT_TRUE(std::filesystem::is_empty(world_.tunnel));
}

}  // namespace
}  // namespace guard_test
