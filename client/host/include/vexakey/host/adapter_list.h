// The PC's network adapters as the connect procedure sees them: MAC text, first address
// and first gateway of each, and the primary adapter it connects through.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexakey::platform {
class AdapterTable;
}

namespace vexakey::host {

struct AdapterInfo {
  std::string mac;      // "%02X-%02X-%02X-%02X-%02X-%02X"
  std::string address;  // first IPv4 address; "0.0.0.0" when it has none
  std::string gateway;  // first gateway; "" when it has none

  bool operator==(const AdapterInfo&) const = default;
};

// The list owns its entries: it is freed when it goes out of scope.
using AdapterList = std::vector<AdapterInfo>;

inline constexpr const char* kNoAddress = "0.0.0.0";

// The first six bytes of a hardware address as upper-case hex pairs joined by '-'; a
// shorter address is filled up with zero bytes.
std::string MacText(std::span<const std::uint8_t> hardware_address);

// With all set, every adapter in the system's order; with all clear, the primary
// adapter alone (see SelectPrimaryAdapter). Empty when the system's table cannot be read
// or holds no adapter.
AdapterList GetAdapterList(platform::AdapterTable& table, bool all);

// The first adapter with an address other than "0.0.0.0" and a gateway; until one is
// found, the last adapter with an address other than "0.0.0.0". Nothing when every
// adapter has "0.0.0.0".
std::optional<AdapterInfo> SelectPrimaryAdapter(const AdapterList& adapters);

// What the login pages' network check finds.
enum class NetworkState { kReady, kNoNic, kDisconnected };

// kNoNic without adapters; kDisconnected when adapters exist but none has an address
// (no primary adapter); kReady otherwise.
NetworkState CheckNetwork(platform::AdapterTable& table);

}  // namespace vexakey::host
