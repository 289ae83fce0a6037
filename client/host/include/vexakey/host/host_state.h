// What the host-network steps of a connect share with the dialog and the connect
// worker: the local address table and the local address and MAC in use.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vexakey::host {

inline constexpr int kMaxLocalAddresses = 10;
inline constexpr std::size_t kLocalEntryMax = 19;  // characters of an address or MAC entry

// The local addresses with a default route, each one a fallback of the connect
// procedure, and in soft-key mode the MAC of each.
struct LocalAddressTable {
  std::array<std::string, kMaxLocalAddresses> ip;   // g_aszLocalIp
  std::array<std::string, kMaxLocalAddresses> mac;  // g_aszLocalMac
  int count = 0;                                    // g_nLocalIpCount: entries in use
  int index = 1;                                    // g_nLocalIpIndex: the entry in use, 1-based

  // Empties every entry; the count becomes 0 (the index stays).
  void Clear();
  // Adds an address cut to kLocalEntryMax; false when the table is full.
  bool Append(std::string_view address);
};

extern LocalAddressTable g_LocalAddressTable;
extern std::string g_szLocalIp;   // local address in use
extern std::string g_szLocalMac;  // MAC announced in soft-key mode

// A text cut to the size of a table entry.
std::string LocalEntry(std::string_view text);

}  // namespace vexakey::host
