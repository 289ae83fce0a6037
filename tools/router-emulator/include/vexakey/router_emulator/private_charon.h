// A charon of one's own: strongSwan's IKE daemon started with a configuration of the
// caller's (strongswan.conf, VICI socket, log, all in one folder), in a mount namespace
// of its own whose /run is a fresh tmpfs, so that several charons (the router's, a
// client's) run on one machine without meeting at /run/charon.pid. Needs root.
//
// IPsec itself: where the kernel has ESP, charon programs the kernel's IPsec
// (kernel-netlink); where it lacks it, charon does ESP in user space on a TUN device
// (kernel-libipsec), which needs UDP-encapsulated ESP, the route lookups of charon's own
// packets kept out of table 220 (the fwmark pair, kBypassMark) and, for a host-to-net tunnel, peer
// traffic selectors (allow_peer_ts). KernelHasEsp tells which by asking the kernel for an
// ESP state.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexakey::router_emulator {

inline constexpr const char* kCharonProgram = "/usr/lib/ipsec/charon";

// The mark of the packets that skip charon's route table 220 (kernel-libipsec): charon's
// own, and those of any socket given it. A host-to-net tunnel to a client routes every
// packet to the client's address into the tunnel; what the router says to the client
// outside it (its key interface on the WAN side) must carry this mark.
inline constexpr int kBypassMark = 0x42;

// True when the kernel takes an ESP state (one is added in this network namespace and
// deleted again at once).
bool KernelHasEsp();

// The strongswan.conf of a charon whose files live in `folder`; with a `socket_group`,
// charon runs as that group, which makes its VICI socket the group's (mode 0770).
std::string StrongswanConf(const std::filesystem::path& folder, bool kernel_esp,
                           const std::string& socket_group = {});

// swanctl as a program in its own right, with STRONGSWAN_CONF set: runs it to the end;
// its exit status, or -1 when it could not be run. Its output goes to `output`.
int RunSwanctl(const std::filesystem::path& strongswan_conf, const std::vector<std::string>& arguments,
               std::string* output = nullptr);

// Runs a program (the first argument, an absolute path) to the end without a shell, its
// standard output and error collected into `output`; STRONGSWAN_CONF set to
// `strongswan_conf` when that is given. Its exit status, or -1 when it could not be run.
int RunToEnd(std::vector<std::string> arguments, const std::filesystem::path& strongswan_conf = {},
             std::string* output = nullptr);

// Where ip and swanctl are; empty when not installed.
std::filesystem::path IpPath();
std::filesystem::path SwanctlPath();

class PrivateCharon {
 public:
  // Writes `folder`/strongswan.conf, starts charon (in the network namespace named
  // `netns`, or this one when empty) and waits until its socket answers. Null with an
  // error text when that fails. The folder is root's alone (0700), or, with a
  // `socket_group`, open to be passed through (0711) so the group can reach the socket.
  static std::unique_ptr<PrivateCharon> Start(const std::filesystem::path& folder, const std::string& netns,
                                              std::string& error, const std::string& socket_group = {});
  ~PrivateCharon();  // stops charon (SIGTERM, then SIGKILL) and waits for it
  PrivateCharon(const PrivateCharon&) = delete;
  PrivateCharon& operator=(const PrivateCharon&) = delete;

  std::string Uri() const { return "unix://" + (folder_ / "charon.vici").string(); }
  std::filesystem::path Conf() const { return folder_ / "strongswan.conf"; }
  std::filesystem::path Log() const { return folder_ / "charon.log"; }
  pid_t pid() const { return pid_; }
  bool kernel_esp() const { return kernel_esp_; }
  // swanctl against this charon.
  int Swanctl(std::vector<std::string> arguments, std::string* output = nullptr) const;

 private:
  PrivateCharon(std::filesystem::path folder, pid_t pid, bool kernel_esp)
      : folder_(std::move(folder)), pid_(pid), kernel_esp_(kernel_esp) {}

  std::filesystem::path folder_;
  pid_t pid_;
  bool kernel_esp_;
};

}  // namespace vexakey::router_emulator