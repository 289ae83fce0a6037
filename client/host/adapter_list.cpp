/*
 * Converts the platform's adapter table into text entries and picks the one to connect through.
 * GetAdapterList and CheckNetwork both rely on SelectPrimaryAdapter, so they agree on what counts
 * as usable.
 */
#include "adapter_list.h"

#include <cstdio>

#include "platform/adapters.h"

namespace vexakey::host {

std::string MacText(std::span<const std::uint8_t> hardware_address) {
  unsigned octets[6] = {};
  for (std::size_t i = 0; i < 6 && i < hardware_address.size(); ++i) octets[i] = hardware_address[i];
  // Six pairs and five dashes make 17 characters, plus the terminating zero.
  char text[18];
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", octets[0], octets[1], octets[2], octets[3],
                octets[4], octets[5]);
  return text;
}

std::optional<AdapterInfo> SelectPrimaryAdapter(const AdapterList& adapters) {
  std::optional<AdapterInfo> kept;
  for (const AdapterInfo& adapter : adapters) {
    if (adapter.address == kNoAddress) continue;
    // Each usable adapter replaces the one before until a gateway ends the search: of A without, B
    // with and C with a gateway, B wins; if none has one, C does.
    kept = adapter;
    if (!adapter.gateway.empty()) break;
  }
  return kept;
}

AdapterList GetAdapterList(platform::AdapterTable& table, bool all) {
  const auto entries = table.Adapters();
  if (!entries) return {};
  AdapterList adapters;
  adapters.reserve(entries->size());
  for (const platform::AdapterEntry& entry : *entries) {
    adapters.push_back(AdapterInfo{MacText(entry.hardware_address), entry.address, entry.gateway});
  }
  if (all) return adapters;
  auto primary = SelectPrimaryAdapter(adapters);
  return primary ? AdapterList{std::move(*primary)} : AdapterList{};
}

NetworkState CheckNetwork(platform::AdapterTable& table) {
  const AdapterList adapters = GetAdapterList(table, true);
  // An unreadable table also arrives here as an empty list, so it too reports kNoNic.
  if (adapters.empty()) return NetworkState::kNoNic;
  return SelectPrimaryAdapter(adapters) ? NetworkState::kReady : NetworkState::kDisconnected;
}

}  // namespace vexakey::host
