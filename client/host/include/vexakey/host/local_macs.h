// Soft-key mode announces the MAC of the local address in use to the router; this finds
// the MAC of every local address.
#pragma once

#include <string_view>

#include "vexakey/host/host_state.h"

namespace vexakey::platform {
class AdapterTable;
}

namespace vexakey::host {

// Fills the MAC entries of `table`. Without local addresses, entry 1 becomes
// `local_ip_in_use` with its adapter's MAC in upper case without separators, and the
// count becomes 1; otherwise each entry's MAC is its adapter's MAC text in lower case
// with the '-' kept. False with the failure texts set when there is no adapter ("No
// available NIC!") or an entry found no adapter ("Detect MAC of NIC fail!").
bool DetectLocalMacs(platform::AdapterTable& adapters, LocalAddressTable& table, std::string_view local_ip_in_use);

}  // namespace vexakey::host
