// The interfaces of a getifaddrs list, grouped by interface index.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vexakey/platform/adapters/kernel_tables.h"

struct ifaddrs;

namespace vexakey::platform {

// The index of the interface with this name (if_nametoindex); 0 when there is none.
using InterfaceIndexOf = std::function<std::uint32_t(const char* name)>;

// One interface per index, in index order. The link-layer entry (AF_PACKET) gives the
// index and the hardware address; an interface without one (a tunnel has no link-layer
// address) is found by name. An address label such as "eth0:1" belongs to "eth0". The
// IPv4 addresses keep the list's order. Entries whose interface has no index (it went
// away meanwhile) are passed over.
std::vector<KernelInterface> CollectInterfaces(const ifaddrs* list, const InterfaceIndexOf& index_of);

}  // namespace vexakey::platform