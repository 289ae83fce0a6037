// What the kernel reader of the adapter table learns from the kernel, as plain values:
// the interfaces (from getifaddrs) and the IPv4 routes (from an rtnetlink dump).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexakey::platform {

// An IPv4 address in network byte order, as the kernel hands it over.
using Ipv4Address = std::array<std::uint8_t, 4>;

// "a.b.c.d".
std::string DottedText(const Ipv4Address& address);

struct KernelInterface {
  std::uint32_t index = 0;                     // interface index
  std::string name{};                          // e.g. "eth0"
  bool loopback = false;                       // IFF_LOOPBACK
  std::vector<std::uint8_t> hardware_address{};  // link-layer address, at most 8 bytes; empty when none
  std::vector<Ipv4Address> ipv4_addresses{};    // in the kernel's order

  bool operator==(const KernelInterface&) const = default;
};

// One next hop of a multipath route.
struct RouteNextHop {
  std::uint32_t oif = 0;  // output interface index
  std::optional<Ipv4Address> gateway{};

  bool operator==(const RouteNextHop&) const = default;
};

// One IPv4 route of the dump.
struct KernelRoute {
  std::uint32_t table = 0;    // RTA_TABLE when present, else the header's table
  std::uint8_t dst_len = 0;   // prefix length; 0 for a default route
  std::uint8_t type = 0;      // RTN_UNICAST, RTN_BLACKHOLE, ...
  std::uint32_t oif = 0;      // RTA_OIF; 0 when missing
  std::optional<Ipv4Address> gateway{};  // RTA_GATEWAY
  std::optional<Ipv4Address> prefsrc{};  // RTA_PREFSRC
  std::uint32_t metric = 0;   // RTA_PRIORITY; 0 when missing
  std::vector<RouteNextHop> next_hops{};  // RTA_MULTIPATH; empty for a single path

  bool operator==(const KernelRoute&) const = default;
};

}  // namespace vexakey::platform