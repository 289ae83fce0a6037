// The kernel's IPv4 routes, dumped over an rtnetlink socket.
#pragma once

#include <optional>
#include <vector>

#include "vexakey/platform/adapters/kernel_tables.h"

namespace vexakey::platform {

// Every IPv4 route of every table, in the kernel's order; nothing when the socket
// cannot be used, the kernel reports an error, or its answer stops coming.
std::optional<std::vector<KernelRoute>> DumpKernelRoutes();

}  // namespace vexakey::platform