#include "vexakey/platform/fake_adapter_table.h"

namespace vexakey::platform {

void FakeAdapterTable::SetAdapters(std::optional<std::vector<AdapterEntry>> adapters) {
  const std::lock_guard lock(mutex_);
  adapters_ = std::move(adapters);
}

void FakeAdapterTable::SetDefaultRouteAddresses(std::optional<std::vector<std::string>> addresses) {
  const std::lock_guard lock(mutex_);
  addresses_ = std::move(addresses);
}

std::optional<std::vector<AdapterEntry>> FakeAdapterTable::Adapters() {
  const std::lock_guard lock(mutex_);
  return adapters_;
}

std::optional<std::vector<std::string>> FakeAdapterTable::DefaultRouteAddresses() {
  const std::lock_guard lock(mutex_);
  return addresses_;
}

}  // namespace vexakey::platform