#include "vexakey/host/host_state.h"

namespace vexakey::host {

LocalAddressTable g_LocalAddressTable;
std::string g_szLocalIp;
std::string g_szLocalMac;

std::string LocalEntry(std::string_view text) { return std::string(text.substr(0, kLocalEntryMax)); }

void LocalAddressTable::Clear() {
  for (auto& entry : ip) entry.clear();
  for (auto& entry : mac) entry.clear();
  count = 0;
}

bool LocalAddressTable::Append(std::string_view address) {
  if (count < 0 || count >= kMaxLocalAddresses) return false;
  ip[static_cast<std::size_t>(count++)] = LocalEntry(address);
  return true;
}

}  // namespace vexakey::host
