// The PC's network adapters and default routes, as the client's host-network code needs
// them: the IP Helper adapter table of Windows, and the default routes a route listing
// shows. On Linux both come from the kernel (getifaddrs and rtnetlink); no command is
// run and no command output is parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexakey::platform {

// One adapter. The loopback interface is not an adapter.
struct AdapterEntry {
  std::string name;                            // interface name, e.g. "eth0"
  std::vector<std::uint8_t> hardware_address;  // link-layer address; empty when it has none
  std::string address;  // first IPv4 address, dotted; "0.0.0.0" when it has none
  std::string gateway;  // gateway of its first default route, dotted; "" when none

  bool operator==(const AdapterEntry&) const = default;
};

class AdapterTable {
 public:
  virtual ~AdapterTable() = default;

  // Every adapter in the system's order (on Linux: interface index order); nothing when
  // the system's table cannot be read.
  virtual std::optional<std::vector<AdapterEntry>> Adapters() = 0;

  // The local address of every interface with an IPv4 default route, the route with the
  // lowest metric first (equal metrics in the kernel's order), each address once; the
  // route's preferred source when it names one, else the interface's first IPv4
  // address. Nothing when the routes cannot be read.
  virtual std::optional<std::vector<std::string>> DefaultRouteAddresses() = 0;
};

// The table of the running system.
AdapterTable& SystemAdapterTable();

}  // namespace vexakey::platform