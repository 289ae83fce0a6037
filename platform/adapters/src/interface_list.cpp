#include "vexakey/platform/adapters/interface_list.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace vexakey::platform {
namespace {

// Interface names cannot hold ':', so a name with one is an address label of the
// interface named before it.
std::string_view DeviceName(const char* name) {
  const std::string_view text(name);
  // Without a colon, find gives npos and substr keeps the whole name. The view points into the
  // list's own string.
  return text.substr(0, text.find(':'));
}

bool IsLinkEntry(const ifaddrs& entry) { return entry.ifa_addr != nullptr && entry.ifa_addr->sa_family == AF_PACKET; }

class InterfaceGroups {
 public:
  // Only a reference is kept, so the function must outlive this object.
  explicit InterfaceGroups(const InterfaceIndexOf& index_of) : index_of_(index_of) {}

  void AddLinkEntry(const ifaddrs& entry) {
    sockaddr_ll link{};
    std::memcpy(&link, entry.ifa_addr, sizeof(link));
    // Rejected before the cast, which would turn a negative index into a large positive one.
    if (link.sll_ifindex <= 0) return;
    KernelInterface& interface = At(static_cast<std::uint32_t>(link.sll_ifindex), DeviceName(entry.ifa_name));
    interface.loopback = interface.loopback || (entry.ifa_flags & IFF_LOOPBACK) != 0;
    // sll_halen can exceed the 8 bytes of sll_addr; a reported length of 20 is cut to 8 so the
    // copy stays inside the array.
    const std::size_t length = std::min<std::size_t>(link.sll_halen, sizeof(link.sll_addr));
    interface.hardware_address.assign(link.sll_addr, link.sll_addr + length);
  }

  void AddOtherEntry(const ifaddrs& entry) {
    const std::string_view name = DeviceName(entry.ifa_name);
    const std::uint32_t index = IndexOf(name);
    if (index == 0) return;
    // Registered before the address check, so an interface with only an IPv6 address, or none, is
    // still listed.
    KernelInterface& interface = At(index, name);
    interface.loopback = interface.loopback || (entry.ifa_flags & IFF_LOOPBACK) != 0;
    if (entry.ifa_addr == nullptr || entry.ifa_addr->sa_family != AF_INET) return;
    sockaddr_in internet{};
    std::memcpy(&internet, entry.ifa_addr, sizeof(internet));
    Ipv4Address address;
    std::memcpy(address.data(), &internet.sin_addr, address.size());
    interface.ipv4_addresses.push_back(address);
  }

  // Callable only on an rvalue because it moves the interfaces out of the map, whose key order
  // gives the index order.
  std::vector<KernelInterface> InIndexOrder() && {
    std::vector<KernelInterface> interfaces;
    for (auto& [index, interface] : by_index_) interfaces.push_back(std::move(interface));
    return interfaces;
  }

 private:
  // The first entry for an index sets its name; later ones only get the reference, which stays
  // valid as the map grows.
  KernelInterface& At(std::uint32_t index, std::string_view name) {
    auto [place, added] = by_index_.try_emplace(index);
    if (added) {
      place->second.index = index;
      place->second.name = name;
      index_by_name_.emplace(name, index);
    }
    return place->second;
  }

  std::uint32_t IndexOf(std::string_view name) {
    // A name already recorded keeps its index, so a link entry's own index wins over a fresh
    // lookup.
    if (const auto known = index_by_name_.find(name); known != index_by_name_.end()) return known->second;
    // The copy adds the terminating null that a view cut at ':' lacks.
    return index_of_(std::string(name).c_str());
  }

  const InterfaceIndexOf& index_of_;
  std::map<std::uint32_t, KernelInterface> by_index_;
  std::map<std::string, std::uint32_t, std::less<>> index_by_name_;
};

}  // namespace

std::vector<KernelInterface> CollectInterfaces(const ifaddrs* list, const InterfaceIndexOf& index_of) {
  InterfaceGroups groups(index_of);
  // Link entries first, so every interface that has one is known by its own index.
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name != nullptr && IsLinkEntry(*entry)) groups.AddLinkEntry(*entry);
  }
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name != nullptr && !IsLinkEntry(*entry)) groups.AddOtherEntry(*entry);
  }
  return std::move(groups).InIndexOrder();
}

}  // namespace vexakey::platform