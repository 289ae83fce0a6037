#include "vexakey/platform/adapters/adapter_assembly.h"

#include <linux/rtnetlink.h>

#include <algorithm>

namespace vexakey::platform {
namespace {

constexpr char kNoAddress[] = "0.0.0.0";

// Once a route has next hops, its own oif and gateway are ignored. A route of metric 100 with hops
// through interfaces 2 and 3 becomes two ways, both with metric 100 and the same preferred source.
// Index 0 means no output interface is named, so such a way is dropped.
void AddWaysOut(const KernelRoute& route, std::vector<DefaultRoute>& ways) {
  if (route.next_hops.empty()) {
    if (route.oif != 0) ways.push_back({route.oif, route.gateway, route.prefsrc, route.metric});
    return;
  }
  for (const RouteNextHop& hop : route.next_hops) {
    if (hop.oif != 0) ways.push_back({hop.oif, hop.gateway, route.prefsrc, route.metric});
  }
}

// The result points into the caller's span and is null for an unknown index.
const KernelInterface* FindInterface(std::span<const KernelInterface> interfaces, std::uint32_t index) {
  const auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                  [index](const KernelInterface& interface) { return interface.index == index; });
  return found == interfaces.end() ? nullptr : &*found;
}

std::string GatewayOf(std::uint32_t index, std::span<const DefaultRoute> ways) {
  for (const DefaultRoute& way : ways) {
    if (way.oif == index && way.gateway) return DottedText(*way.gateway);
  }
  return "";
}

std::optional<Ipv4Address> LocalAddressOf(const DefaultRoute& way, std::span<const KernelInterface> interfaces) {
  const KernelInterface* interface = FindInterface(interfaces, way.oif);
  // Checked before the preferred source, which would otherwise let a loopback or unknown interface
  // through.
  if (interface == nullptr || interface->loopback) return std::nullopt;
  if (way.prefsrc) return way.prefsrc;
  if (interface->ipv4_addresses.empty()) return std::nullopt;
  return interface->ipv4_addresses.front();
}

}  // namespace

std::vector<DefaultRoute> MainDefaultRoutes(std::span<const KernelRoute> routes) {
  std::vector<DefaultRoute> ways;
  for (const KernelRoute& route : routes) {
    if (route.table == RT_TABLE_MAIN && route.dst_len == 0 && route.type == RTN_UNICAST) AddWaysOut(route, ways);
  }
  // A plain sort could swap routes of equal metric and lose the dump's order.
  std::stable_sort(ways.begin(), ways.end(),
                   [](const DefaultRoute& a, const DefaultRoute& b) { return a.metric < b.metric; });
  return ways;
}

std::vector<AdapterEntry> AssembleAdapters(std::span<const KernelInterface> interfaces,
                                           std::span<const KernelRoute> routes) {
  const std::vector<DefaultRoute> ways = MainDefaultRoutes(routes);
  std::vector<AdapterEntry> adapters;
  for (const KernelInterface& interface : interfaces) {
    if (interface.loopback) continue;
    adapters.push_back({
        .name = interface.name,
        .hardware_address = interface.hardware_address,
        .address = interface.ipv4_addresses.empty() ? kNoAddress : DottedText(interface.ipv4_addresses.front()),
        .gateway = GatewayOf(interface.index, ways),
    });
  }
  return adapters;
}

std::vector<std::string> AssembleDefaultRouteAddresses(std::span<const KernelInterface> interfaces,
                                                       std::span<const KernelRoute> routes) {
  std::vector<std::string> addresses;
  for (const DefaultRoute& way : MainDefaultRoutes(routes)) {
    const std::optional<Ipv4Address> local = LocalAddressOf(way, interfaces);
    if (!local) continue;
    std::string text = DottedText(*local);
    // The first occurrence stays, so an address reached with metrics 100 and 200 keeps the place
    // of the 100.
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.push_back(std::move(text));
  }
  return addresses;
}

}  // namespace vexakey::platform