// MAC binding: a key may be bound to one or two MAC addresses, and then works only on a
// PC that carries one of them.
#pragma once

namespace vexakey::platform {
class AdapterTable;
}

namespace vexakey::profile {
struct AccountProfile;
}

namespace vexakey::host {

inline constexpr const char* kUnsetMac = "00-00-00-00-00-00";

// The check applies when the binding mode is "1" or "2" and not both MAC addresses are
// unset.
bool MacBindingApplies(const profile::AccountProfile& profile);

// True when some adapter's MAC text equals MAC address 1 (mode "1") or MAC address 1 or 2
// (mode "2"), compared as exact text. On false the failure texts are set: "No available
// NIC!" without adapters, else the MAC message.
bool CheckMacBinding(platform::AdapterTable& table, const profile::AccountProfile& profile);

}  // namespace vexakey::host
