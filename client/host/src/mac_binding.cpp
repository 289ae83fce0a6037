#include "vexakey/host/mac_binding.h"

#include <algorithm>

#include "vexakey/host/adapter_list.h"
#include "vexakey/host/host_texts.h"
#include "vexakey/profile/account_profile.h"
#include "vexakey/texts/messages.h"

namespace vexakey::host {

bool MacBindingApplies(const profile::AccountProfile& profile) {
  const bool bound = profile.mac_binding_count == "1" || profile.mac_binding_count == "2";
  return bound && (profile.mac1 != kUnsetMac || profile.mac2 != kUnsetMac);
}

bool CheckMacBinding(platform::AdapterTable& table, const profile::AccountProfile& profile) {
  const AdapterList adapters = GetAdapterList(table, true);
  if (adapters.empty()) {
    SetHostFailure(texts::kNoNic);
    return false;
  }
  const bool two = profile.mac_binding_count == "2";
  const bool bound_here = std::any_of(adapters.begin(), adapters.end(), [&](const AdapterInfo& adapter) {
    return adapter.mac == profile.mac1 || (two && adapter.mac == profile.mac2);
  });
  if (!bound_here) SetHostFailure(kMacNotValid);
  return bound_here;
}

}  // namespace vexakey::host
