// The running system's interfaces, read with getifaddrs.
#pragma once

#include <optional>
#include <vector>

#include "vexakey/platform/adapters/kernel_tables.h"

namespace vexakey::platform {

// In index order (see CollectInterfaces); nothing when getifaddrs fails.
std::optional<std::vector<KernelInterface>> ReadSystemInterfaces();

}  // namespace vexakey::platform