// The adapter table of Linux: interfaces from getifaddrs, routes from rtnetlink.
#include "route_socket.h"
#include "system_interfaces.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/platform/adapters/adapter_assembly.h"

namespace vexakey::platform {
namespace {

struct KernelTables {
  std::vector<KernelInterface> interfaces;
  std::vector<KernelRoute> routes;
};

// Succeeds only when both reads do, so neither query below works on half the data. The reads are
// separate steps, not one snapshot: an interface that appears between them can be missing from the
// first table.
std::optional<KernelTables> ReadKernelTables() {
  auto interfaces = ReadSystemInterfaces();
  if (!interfaces) return std::nullopt;
  auto routes = DumpKernelRoutes();
  if (!routes) return std::nullopt;
  return KernelTables{std::move(*interfaces), std::move(*routes)};
}

// Keeps no state: each query reads both kernel tables again, so two calls in a row may see
// different networks, and a failed read does not affect the next call.
class KernelAdapterTable final : public AdapterTable {
 public:
  std::optional<std::vector<AdapterEntry>> Adapters() override {
    const auto tables = ReadKernelTables();
    if (!tables) return std::nullopt;
    return AssembleAdapters(tables->interfaces, tables->routes);
  }

  std::optional<std::vector<std::string>> DefaultRouteAddresses() override {
    const auto tables = ReadKernelTables();
    if (!tables) return std::nullopt;
    return AssembleDefaultRouteAddresses(tables->interfaces, tables->routes);
  }
};

}  // namespace

AdapterTable& SystemAdapterTable() {
  static KernelAdapterTable table;
  return table;
}

}  // namespace vexakey::platform