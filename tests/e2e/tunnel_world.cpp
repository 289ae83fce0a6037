/*
 * Builds the client, router and LAN namespaces with their veth links, addresses, routes and the
 * router's nftables table by running ip, then moves the caller into the client namespace. Prepare
 * looks for the needed tools first, builds, enters, and asks about IPsec last, since that answer
 * belongs to the client namespace. The names and the reason are static state shared by the
 * functions, so Prepare has to run before Counters or Finish. Other namespaces are still reached
 * by name after the move, through ip -n and ip netns exec.
 */
#include "tunnel_world.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "vexakey/router_emulator/private_charon.h"

namespace e2e {

namespace {

struct Names {
  std::string client, router, lan;
};

// The names stay empty until Prepare sets them, which Finish takes as nothing to delete.
Names& WorldNames() {
  static Names names;
  return names;
}

// Starts non-empty, so a test that asks before Prepare has run gets a reason to skip rather than a
// false go-ahead.
std::string& Reason() {
  static std::string reason = "the tunnel world was not prepared";
  return reason;
}

bool Ip(std::vector<std::string> arguments, std::string* output = nullptr) {
  arguments.insert(arguments.begin(), vexakey::router_emulator::IpPath().string());
  return vexakey::router_emulator::RunToEnd(arguments, {}, output) == 0;
}

// Ip puts the program in front of this prefix: {"nft", "-f", file} runs as ip netns exec <ns> nft
// -f file.
bool InNamespace(const std::string& ns, std::vector<std::string> arguments, std::string* output = nullptr) {
  arguments.insert(arguments.begin(), {"netns", "exec", ns});
  return Ip(arguments, output);
}

std::string Firewall() {
  std::string net = kSecureSubnet;
  std::string client = kClientAddress;
  return "table inet vxtunnel {\n"
         "  chain input {\n"
         "    type filter hook input priority 0; policy accept;\n"
         "    iifname \"ipsec0\" ip saddr " + client + " counter accept comment \"tunnel_in\"\n"
         "    iifname \"wan0\" meta ipsec exists ip daddr " + net + " counter accept comment \"tunnel_in_kernel\"\n"
         "    iifname \"wan0\" ip daddr " + net + " counter drop comment \"clear_wan_to_lan\"\n"
         "    iifname \"wan0\" udp dport 4500 counter accept comment \"esp_in_udp\"\n"
         "  }\n"
         "  chain forward {\n"
         "    type filter hook forward priority 0; policy accept;\n"
         "    iifname \"wan0\" oifname \"lan0\" meta ipsec exists accept\n"
         "    iifname \"wan0\" oifname \"lan0\" counter drop comment \"clear_wan_to_lan_forward\"\n"
         "    iifname \"lan0\" oifname \"wan0\" rt ipsec exists accept\n"
         "    iifname \"lan0\" oifname \"wan0\" drop\n"
         "  }\n"
         "}\n";
}

// On failure it sets error and leaves behind what it had made; Prepare then calls Finish.
bool Build(const Names& n, std::string& error) {
  for (const std::string& ns : {n.client, n.router, n.lan}) {
    if (!Ip({"netns", "add", ns}) || !Ip({"-n", ns, "link", "set", "lo", "up"})) {
      error = "cannot make the network namespace " + ns;
      return false;
    }
    // A new namespace takes the host's IPv4 defaults; strict rp_filter on the router
    // would drop the ESP-in-UDP packets, whose reverse route points into ipsec0.
    InNamespace(ns, {"sysctl", "-qw", "net.ipv4.conf.all.rp_filter=0", "net.ipv4.conf.default.rp_filter=0",
                     "net.ipv6.conf.all.disable_ipv6=1", "net.ipv6.conf.default.disable_ipv6=1"});
  }
  // Each veth end is created directly in its namespace, so both ends can share a name and none
  // meets a host device.
  const bool linked =
      Ip({"link", "add", "wan0", "netns", n.client, "type", "veth", "peer", "name", "wan0", "netns", n.router}) &&
      Ip({"link", "add", "lan0", "netns", n.router, "type", "veth", "peer", "name", "lan0", "netns", n.lan}) &&
      Ip({"-n", n.client, "addr", "add", std::string(kClientAddress) + "/24", "dev", "wan0"}) &&
      Ip({"-n", n.router, "addr", "add", std::string(kRouterWan) + "/24", "dev", "wan0"}) &&
      Ip({"-n", n.router, "addr", "add", std::string(kRouterLan) + "/24", "dev", "lan0"}) &&
      Ip({"-n", n.lan, "addr", "add", "10.77.2.5/24", "dev", "lan0"});
  if (!linked) {
    error = "cannot link the namespaces";
    return false;
  }
  // The kernel applies the larger of the "all" and the per-device rp_filter, so each device needs
  // its own zero too.
  for (const auto& [ns, device] : std::vector<std::pair<std::string, std::string>>{
           {n.client, "wan0"}, {n.router, "wan0"}, {n.router, "lan0"}, {n.lan, "lan0"}}) {
    InNamespace(ns, {"sysctl", "-qw", "net.ipv4.conf." + device + ".rp_filter=0"});
    Ip({"-n", ns, "link", "set", device, "up"});
  }
  // A gateway is accepted only when it is reachable, so the default routes come after the
  // addresses are set and the links are up.
  Ip({"-n", n.client, "route", "add", "default", "via", kRouterWan});
  Ip({"-n", n.lan, "route", "add", "default", "via", kRouterLan});
  InNamespace(n.router, {"sysctl", "-qw", "net.ipv4.ip_forward=1"});
  const std::filesystem::path rules = std::filesystem::temp_directory_path() / ("vxtunnel-" + n.router + ".nft");
  // The temporary stream closes at the end of this statement, so the rules are on disk before nft
  // reads them.
  std::ofstream(rules) << Firewall();
  std::string output;
  const bool firewalled = InNamespace(n.router, {"nft", "-f", rules.string()}, &output);
  // Removed before the result is looked at, so a refused firewall leaves no file either.
  std::filesystem::remove(rules);
  if (!firewalled) {
    error = "the router's firewall was refused: " + output;
    return false;
  }
  return true;
}

bool EnterNamespace(const std::string& ns) {
  const int fd = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // setns moves the calling thread alone; threads and child processes started later inherit the
  // namespace. Membership does not depend on the descriptor, which can be closed.
  const bool entered = ::setns(fd, CLONE_NEWNET) == 0;
  ::close(fd);
  return entered;
}

std::string WhatIsMissing() {
  if (::geteuid() != 0) return "needs root (network namespaces, a firewall and charon)";
  if (vexakey::router_emulator::IpPath().empty()) return "needs iproute2 (ip)";
  if (::access("/usr/sbin/nft", X_OK) != 0) return "needs nftables (nft)";
  if (::access(vexakey::router_emulator::kCharonProgram, X_OK) != 0 ||
      vexakey::router_emulator::SwanctlPath().empty()) {
    return "needs strongSwan (charon and swanctl: strongswan-charon, strongswan-swanctl)";
  }
  return {};
}

// Asked in the client namespace, so the probe's ESP state never touches the host's.
std::string WhatIsMissingForIpsec() {
  // Either the kernel's ESP is enough, or both the plugin and a usable TUN device must be there.
  if (!vexakey::router_emulator::KernelHasEsp() &&
      (::access("/usr/lib/ipsec/plugins/libstrongswan-kernel-libipsec.so", R_OK) != 0 ||
       ::access("/dev/net/tun", R_OK | W_OK) != 0)) {
    return "the kernel has no ESP, and kernel-libipsec (libcharon-extra-plugins) or /dev/net/tun is missing";
  }
  return {};
}

}  // namespace

std::string TunnelWorld::Prepare() {
  Reason() = WhatIsMissing();
  if (!Reason().empty()) return Reason();
  // The process id keeps parallel runs apart: process 4711 gets vxc4711, vxr4711 and vxl4711.
  const std::string id = std::to_string(::getpid());
  WorldNames() = {"vxc" + id, "vxr" + id, "vxl" + id};
  std::string error;
  if (!Build(WorldNames(), error) || !EnterNamespace(WorldNames().client)) {
    Finish();
    // An empty error here means that Build succeeded and entering the namespace failed.
    Reason() = error.empty() ? "cannot enter the client namespace" : error;
    return Reason();
  }
  // A reason found here leaves the namespaces in place and the process in the client's, so Finish
  // is still needed.
  Reason() = WhatIsMissingForIpsec();
  return Reason();
}

void TunnelWorld::Finish() {
  const Names& n = WorldNames();
  // Results are ignored, so this also clears a half-built world.
  for (const std::string& ns : {n.client, n.router, n.lan}) {
    if (!ns.empty()) Ip({"netns", "del", ns});
  }
}

const std::string& TunnelWorld::SkipReason() { return Reason(); }

const std::string& TunnelWorld::RouterNamespace() { return WorldNames().router; }

std::map<std::string, long> TunnelWorld::Counters() {
  std::string listing;
  InNamespace(WorldNames().router, {"nft", "list", "table", "inet", "vxtunnel"}, &listing);
  std::map<std::string, long> counters;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t packets = line.find("counter packets ");
    const std::size_t comment = line.find("comment \"");
    // Passes over chain headers and rules without a counter or a name.
    if (packets == std::string::npos || comment == std::string::npos) continue;
    // 9 and 16 are the lengths of the two search texts. "counter packets 12 bytes 3400 accept
    // comment "esp_in_udp"" gives esp_in_udp = 12, as stol stops at the space.
    const std::string name = line.substr(comment + 9, line.find('"', comment + 9) - comment - 9);
    counters[name] = std::stol(line.substr(packets + 16));
  }
  return counters;
}

}  // namespace e2e
