// The connect procedure's fallback order: when a step fails, the next local address,
// then the next router WAN address, then the other HTTPS port, before it gives up.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace vexakey::host {
struct LocalAddressTable;
}

namespace vexakey::connection {

inline constexpr int kWanSlots = 4;
using WanSlots = std::array<std::string, kWanSlots>;  // the profile's router addresses

// The number (1 to 4) of the highest non-empty slot; 0 when all are empty.
int HighestNonEmptySlot(const WanSlots& wan);
// The first non-empty slot from `from` up to `to` (1-based), if any.
std::optional<int> FirstNonEmptySlot(const WanSlots& wan, int from, int to);

// Where a run stands: the local address and WAN slot being tried (1-based) and the port.
struct FallbackPosition {
  int local_index = 1;
  int local_count = 0;
  int interface_index = 1;
  int interface_count = 0;
  int port_try = 1;  // ports tried so far, at most 2
  bool port_changed = false;
  std::string port = "443";
};

// Takes the next choice of the order and returns its detail line; nothing, with the
// position unchanged, when no choice is left:
//  1. the next local address: "Try link by next Local IP address. (<address>)";
//  2. the next WAN slot, from the first local address: "Try link by next connection
//     interface.", or its "(1st)".."(4th)" form naming the first non-empty slot from there;
//  3. the other port, from the first local address and slot: 443 → 10443, anything else
//     → 443: "Try link by port <port>.".
std::optional<std::string> TakeFallback(FallbackPosition& position, const WanSlots& wan,
                                        const host::LocalAddressTable& locals);

}  // namespace vexakey::connection
