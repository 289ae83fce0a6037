/*
 * Picks what a failed connect tries next, working only on the values passed in. TakeFallback
 * advances the innermost choice that has room left and sets the ones inside it back to 1, so the
 * tries run like a counter with the local address turning fastest and the port slowest.
 */
#include "fallback.h"

#include <array>
#include <string_view>

#include "vexakey/host/host_state.h"

namespace vexakey::connection {
namespace {

constexpr int kPortTries = 2;
constexpr std::array<std::string_view, kWanSlots> kSlotOrdinals = {"1st", "2nd", "3rd", "4th"};

std::string NextInterfaceLine(const WanSlots& wan, int index) {
  // The slot at index may itself be empty: with slots 1 and 3 filled, index 2 gives "3rd".
  const std::optional<int> slot = FirstNonEmptySlot(wan, index, kWanSlots);
  if (!slot) return "Try link by next connection interface.";
  return "Try link by next(" + std::string(kSlotOrdinals[*slot - 1]) + ") connection interface.";
}

}  // namespace

int HighestNonEmptySlot(const WanSlots& wan) {
  for (int slot = kWanSlots; slot >= 1; --slot) {
    if (!wan[slot - 1].empty()) return slot;
  }
  return 0;
}

std::optional<int> FirstNonEmptySlot(const WanSlots& wan, int from, int to) {
  for (int slot = from < 1 ? 1 : from; slot <= to && slot <= kWanSlots; ++slot) {
    if (!wan[slot - 1].empty()) return slot;
  }
  return std::nullopt;
}

std::optional<std::string> TakeFallback(FallbackPosition& position, const WanSlots& wan,
                                        const host::LocalAddressTable& locals) {
  if (position.local_index < position.local_count) {
    ++position.local_index;
    const int entry = position.local_index - 1;
    // local_index counts from 1, so moving from 1 to 2 shows ip[1]. Past the table's end the line
    // shows an empty address.
    const std::string& address = entry < host::kMaxLocalAddresses ? locals.ip[entry] : std::string();
    return "Try link by next Local IP address. (" + address + ")";
  }
  if (position.interface_index < position.interface_count) {
    ++position.interface_index;
    position.local_index = 1;
    return NextInterfaceLine(wan, position.interface_index);
  }
  // port_try starts at 1, so the port changes once at most.
  if (position.port_try < kPortTries) {
    ++position.port_try;
    position.port_changed = true;
    position.interface_index = 1;
    position.local_index = 1;
    position.port = position.port == "443" ? "10443" : "443";
    return "Try link by port " + position.port + ".";
  }
  return std::nullopt;
}

}  // namespace vexakey::connection
