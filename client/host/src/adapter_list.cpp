#include <algorithm>

#include <array>

#include "vexakey/host/adapter_list.h"

#include <cstdio>

#include "vexakey/base/hex.h"
#include "vexakey/platform/adapters.h"

namespace vexakey::host {

std::string MacText(std::span<const std::uint8_t> hardware_address) {
  std::array<std::uint8_t, 6> octets{};  // a shorter address is padded with zeros
  std::copy_n(hardware_address.begin(), std::min(hardware_address.size(), octets.size()), octets.begin());
  return base::Hex(octets, base::HexCase::kUpper, "-");
}

std::optional<AdapterInfo> SelectPrimaryAdapter(const AdapterList& adapters) {
  std::optional<AdapterInfo> kept;
  for (const AdapterInfo& adapter : adapters) {
    if (adapter.address == kNoAddress) continue;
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
  if (adapters.empty()) return NetworkState::kNoNic;
  return SelectPrimaryAdapter(adapters) ? NetworkState::kReady : NetworkState::kDisconnected;
}

}  // namespace vexakey::host
