#include "vexakey/host/local_macs.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "vexakey/host/adapter_list.h"
#include "vexakey/host/host_texts.h"
#include "vexakey/texts/messages.h"

namespace vexakey::host {
namespace {

const AdapterInfo* AdapterWithAddress(const AdapterList& adapters, std::string_view address) {
  const auto found = std::find_if(adapters.begin(), adapters.end(),
                                  [&](const AdapterInfo& adapter) { return adapter.address == address; });
  return found == adapters.end() ? nullptr : &*found;
}

std::string WithoutSeparators(std::string mac) {
  std::erase(mac, '-');
  return mac;
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool DetectLocalMacs(platform::AdapterTable& adapter_table, LocalAddressTable& table,
                     std::string_view local_ip_in_use) {
  const AdapterList adapters = GetAdapterList(adapter_table, true);
  if (adapters.empty()) {
    SetHostFailure(texts::kNoNic);
    return false;
  }
  for (auto& mac : table.mac) mac.clear();
  if (table.count <= 0) {
    if (const AdapterInfo* adapter = AdapterWithAddress(adapters, local_ip_in_use)) {
      table.mac[0] = LocalEntry(WithoutSeparators(adapter->mac));
    }
    table.ip[0] = LocalEntry(local_ip_in_use);
    table.count = 1;
  } else {
    for (int i = 0; i < std::min(table.count, kMaxLocalAddresses); ++i) {
      const auto entry = static_cast<std::size_t>(i);
      if (const AdapterInfo* adapter = AdapterWithAddress(adapters, table.ip[entry])) {
        table.mac[entry] = LocalEntry(LowerCase(adapter->mac));
      }
    }
  }
  const auto used = table.mac.begin() + std::clamp(table.count, 0, kMaxLocalAddresses);
  if (std::any_of(table.mac.begin(), used, [](const std::string& mac) { return mac.empty(); })) {
    SetHostFailure(kDetectMacFail);
    return false;
  }
  return true;
}

}  // namespace vexakey::host
