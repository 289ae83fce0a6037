// Builds the adapter table's answers from the kernel's interfaces and routes. Pure:
// tests feed it interfaces and routes of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vexakey/platform/adapters.h"
#include "vexakey/platform/adapters/kernel_tables.h"

namespace vexakey::platform {

// A way out of an IPv4 default route: a single-path route, or one next hop of a
// multipath route with that route's metric and preferred source.
struct DefaultRoute {
  std::uint32_t oif = 0;
  std::optional<Ipv4Address> gateway{};
  std::optional<Ipv4Address> prefsrc{};
  std::uint32_t metric = 0;

  bool operator==(const DefaultRoute&) const = default;
};

// The unicast default routes (prefix length 0) of the main table that name an output
// interface, lowest metric first; equal metrics keep the dump's order.
std::vector<DefaultRoute> MainDefaultRoutes(std::span<const KernelRoute> routes);

// One entry per interface that is not loopback, in the order given (CollectInterfaces
// gives index order): its hardware address, first IPv4 address ("0.0.0.0" when none),
// and the gateway of its lowest-metric default route that has one ("" when none).
std::vector<AdapterEntry> AssembleAdapters(std::span<const KernelInterface> interfaces,
                                           std::span<const KernelRoute> routes);

// For each default route in metric order, the route's preferred source, else the first
// IPv4 address of its interface; routes through loopback, through an unknown
// interface, or through one without an IPv4 address give nothing. Each address once.
std::vector<std::string> AssembleDefaultRouteAddresses(std::span<const KernelInterface> interfaces,
                                                       std::span<const KernelRoute> routes);

}  // namespace vexakey::platform