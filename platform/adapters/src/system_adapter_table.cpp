// Placeholder until the kernel reader lands: reads nothing.
#include "platform/adapters.h"

namespace platform {
namespace {

class KernelAdapterTable final : public AdapterTable {
 public:
  std::optional<std::vector<AdapterEntry>> Adapters() override { return std::nullopt; }
  std::optional<std::vector<std::string>> DefaultRouteAddresses() override { return std::nullopt; }
};

}  // namespace

AdapterTable& SystemAdapterTable() {
  static KernelAdapterTable table;
  return table;
}

}  // namespace platform
