// The kernel reader on the machine the tests run on, checked against what getifaddrs
// and if_nametoindex say on their own.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "vexakey/platform/adapters.h"

namespace {

// Both are sets because getifaddrs lists an interface once per address, so the same name can come
// up several times.
struct SystemNames {
  std::set<std::string> loopback;
  std::set<std::string> ipv4_addresses;
};

// A value-returning function cannot use ASSERT, so a failed getifaddrs is only recorded. The list
// then stays null, the loop does not run and both sets come back empty.
SystemNames ReadSystemNames() {
  ifaddrs* raw = nullptr;
  EXPECT_EQ(::getifaddrs(&raw), 0);
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(raw, ::freeifaddrs);
  SystemNames names;
  for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    // Collected before the address filter below, so a loopback interface counts even through an
    // entry that has no IPv4 address.
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) names.loopback.insert(entry->ifa_name);
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text));
    names.ipv4_addresses.insert(text);
  }
  return names;
}

TEST(SystemAdapterTable, ListsTheAdaptersInIndexOrderWithoutLoopback) {
  const auto adapters = vexakey::platform::SystemAdapterTable().Adapters();
  ASSERT_TRUE(adapters);
  const SystemNames system = ReadSystemNames();
  ASSERT_FALSE(system.loopback.empty()) << "every Linux system has a loopback interface";
  unsigned previous_index = 0;
  for (const vexakey::platform::AdapterEntry& adapter : *adapters) {
    EXPECT_FALSE(system.loopback.contains(adapter.name)) << adapter.name;
    const unsigned index = ::if_nametoindex(adapter.name.c_str());
    EXPECT_GT(index, previous_index) << adapter.name;
    previous_index = index;
    EXPECT_TRUE(adapter.address == "0.0.0.0" || system.ipv4_addresses.contains(adapter.address)) << adapter.address;
    EXPECT_LE(adapter.hardware_address.size(), 8u);
  }
}

TEST(SystemAdapterTable, DefaultRouteAddressesAreLocalAddresses) {
  const auto addresses = vexakey::platform::SystemAdapterTable().DefaultRouteAddresses();
  ASSERT_TRUE(addresses);
  const SystemNames system = ReadSystemNames();
  const std::set<std::string> distinct(addresses->begin(), addresses->end());
  EXPECT_EQ(distinct.size(), addresses->size());
  for (const std::string& address : *addresses) {
    EXPECT_TRUE(system.ipv4_addresses.contains(address)) << address;
  }
}

}  // namespace
