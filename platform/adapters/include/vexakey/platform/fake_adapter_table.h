// An adapter table for tests of callers: answers what it was given.
#pragma once

#include <mutex>

#include "vexakey/platform/adapters.h"

namespace vexakey::platform {

class FakeAdapterTable final : public AdapterTable {
 public:
  // nullopt makes the read fail, as an unreadable system table does.
  void SetAdapters(std::optional<std::vector<AdapterEntry>> adapters);
  void SetDefaultRouteAddresses(std::optional<std::vector<std::string>> addresses);

  std::optional<std::vector<AdapterEntry>> Adapters() override;
  std::optional<std::vector<std::string>> DefaultRouteAddresses() override;

 private:
  std::mutex mutex_;
  std::optional<std::vector<AdapterEntry>> adapters_ = std::vector<AdapterEntry>{};
  std::optional<std::vector<std::string>> addresses_ = std::vector<std::string>{};
};

}  // namespace vexakey::platform