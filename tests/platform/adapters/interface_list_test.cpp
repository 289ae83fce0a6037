// Grouping getifaddrs entries into interfaces, with lists built by hand: link-layer
// entries, address entries in the list's order, interfaces without a link-layer
// address, address labels, and entries whose interface is gone.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "vexakey/platform/adapters/interface_list.h"

namespace {

using vexakey::platform::CollectInterfaces;
using vexakey::platform::Ipv4Address;
using vexakey::platform::KernelInterface;
using Mac = std::vector<std::uint8_t>;

// A getifaddrs list; the entries and their addresses live as long as it does.
class EntryList {
 public:
  // `mac` fits the 8 bytes of sll_addr; `halen` may claim more, as for InfiniBand.
  EntryList& Link(const char* name, int index, const Mac& mac, unsigned flags = IFF_UP, int halen = -1) {
    // emplace_back() zero-initializes the structure, so the bytes of sll_addr beyond `mac` are 0.
    sockaddr_ll& link = links_.emplace_back();
    link.sll_family = AF_PACKET;
    link.sll_ifindex = index;
    // A negative `halen` means the real size of `mac`. Otherwise the claimed length is stored as
    // given, while the copy below still writes only the bytes in `mac`.
    link.sll_halen = static_cast<unsigned char>(halen < 0 ? mac.size() : static_cast<std::size_t>(halen));
    std::copy(mac.begin(), mac.end(), link.sll_addr);
    return Add(name, flags, reinterpret_cast<sockaddr*>(&link));
  }

  // This entry carries no index, unlike a link-layer entry, so only its name ties it to an
  // interface. The address bytes are already in network order and are copied without a swap.
  EntryList& Ipv4(const char* name, Ipv4Address address, unsigned flags = IFF_UP) {
    sockaddr_in& internet = internets_.emplace_back();
    internet.sin_family = AF_INET;
    std::memcpy(&internet.sin_addr, address.data(), address.size());
    return Add(name, flags, reinterpret_cast<sockaddr*>(&internet));
  }

  // The address stays all zeros, since the tests need only an entry of another family that must be
  // passed over.
  EntryList& Ipv6(const char* name) {
    sockaddr_in6& internet = internets6_.emplace_back();
    internet.sin6_family = AF_INET6;
    return Add(name, IFF_UP, reinterpret_cast<sockaddr*>(&internet));
  }

  // An interface without a link-layer address: getifaddrs lists it without an address.
  EntryList& Bare(const char* name, unsigned flags = IFF_UP) { return Add(name, flags, nullptr); }

  const ifaddrs* head() const { return entries_.empty() ? nullptr : &entries_.front(); }

 private:
  // The name is not copied, so it must outlive the list; the tests pass string literals.
  EntryList& Add(const char* name, unsigned flags, sockaddr* address) {
    ifaddrs& entry = entries_.emplace_back();
    entry.ifa_name = const_cast<char*>(name);
    entry.ifa_flags = flags;
    entry.ifa_addr = address;
    // The former last entry is linked to the new one, whose own ifa_next stays null and ends the
    // chain. With two entries, entry 0 now points at entry 1.
    if (entries_.size() > 1) entries_[entries_.size() - 2].ifa_next = &entry;
    return *this;
  }

  // Deques, because emplace_back on them leaves references to earlier elements valid. In a vector,
  // growth would move the elements and break the ifa_next and ifa_addr pointers already stored.
  std::deque<ifaddrs> entries_;
  std::deque<sockaddr_ll> links_;
  std::deque<sockaddr_in> internets_;
  std::deque<sockaddr_in6> internets6_;
};

// Stands in for if_nametoindex, and remembers what it was asked.
class IndexBook {
 public:
  explicit IndexBook(std::map<std::string, std::uint32_t> indexes) : indexes_(std::move(indexes)) {}

  vexakey::platform::InterfaceIndexOf Lookup() {
    return [this](const char* name) {
      asked_.emplace_back(name);
      const auto found = indexes_.find(name);
      return found == indexes_.end() ? 0u : found->second;
    };
  }

  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::map<std::string, std::uint32_t> indexes_;
  std::vector<std::string> asked_;
};

const Mac kEth0Mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const Mac kWlanMac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

// The link-layer entries come as 1, 3, 2, 4 and must come out sorted by index, while eth0's
// addresses keep the list's order, .11 before .10. The IPv6 entry leaves no trace. ip6tnl0 has an
// empty hardware address, yet its link-layer entry still supplies its index.
TEST(InterfaceList, GroupsEntriesByIndexInIndexOrder) {
  EntryList list;
  list.Link("lo", 1, Mac(6), IFF_UP | IFF_LOOPBACK)
      .Link("wlan0", 3, kWlanMac)
      .Link("eth0", 2, kEth0Mac)
      .Link("ip6tnl0", 4, Mac{})
      .Ipv4("lo", {127, 0, 0, 1}, IFF_UP | IFF_LOOPBACK)
      .Ipv4("eth0", {192, 168, 1, 11})
      .Ipv4("wlan0", {10, 0, 0, 5})
      .Ipv4("eth0", {192, 168, 1, 10})
      .Ipv6("eth0");
  IndexBook book({});
  const std::vector<KernelInterface> expected = {
      {.index = 1, .name = "lo", .loopback = true, .hardware_address = Mac(6), .ipv4_addresses = {{127, 0, 0, 1}}},
      {.index = 2, .name = "eth0", .hardware_address = kEth0Mac,
       .ipv4_addresses = {{192, 168, 1, 11}, {192, 168, 1, 10}}},
      {.index = 3, .name = "wlan0", .hardware_address = kWlanMac, .ipv4_addresses = {{10, 0, 0, 5}}},
      {.index = 4, .name = "ip6tnl0"},
  };
  EXPECT_EQ(CollectInterfaces(list.head(), book.Lookup()), expected);
  EXPECT_TRUE(book.asked().empty()) << "every interface was known by its link-layer entry";
}

// Bare entries have no index, so the book supplies it. wg0 (5) must come before tun0 (7) although
// the list names tun0 first, and the later address entry joins the tun0 already found.
TEST(InterfaceList, FindsAnInterfaceWithoutLinkLayerAddressByName) {
  EntryList list;
  list.Link("eth0", 2, kEth0Mac).Bare("tun0", IFF_UP | IFF_POINTOPOINT).Bare("wg0").Ipv4("tun0", {10, 8, 0, 6});
  IndexBook book({{"tun0", 7}, {"wg0", 5}});
  const std::vector<KernelInterface> expected = {
      {.index = 2, .name = "eth0", .hardware_address = kEth0Mac},
      {.index = 5, .name = "wg0"},
      {.index = 7, .name = "tun0", .ipv4_addresses = {{10, 8, 0, 6}}},
  };
  EXPECT_EQ(CollectInterfaces(list.head(), book.Lookup()), expected);
}

// The part before the colon names the interface. The book knows only "tun0", so looking up the
// whole label "tun0:vpn" would give 0 and lose 10.8.0.6.
TEST(InterfaceList, AnAddressLabelBelongsToItsInterface) {
  EntryList list;
  list.Link("eth0", 2, kEth0Mac).Ipv4("eth0", {192, 168, 1, 10}).Ipv4("eth0:1", {192, 168, 1, 20})
      .Bare("tun0").Ipv4("tun0:vpn", {10, 8, 0, 6});
  IndexBook book({{"tun0", 9}});
  const std::vector<KernelInterface> expected = {
      {.index = 2, .name = "eth0", .hardware_address = kEth0Mac,
       .ipv4_addresses = {{192, 168, 1, 10}, {192, 168, 1, 20}}},
      {.index = 9, .name = "tun0", .ipv4_addresses = {{10, 8, 0, 6}}},
  };
  EXPECT_EQ(CollectInterfaces(list.head(), book.Lookup()), expected);
}

// Gone shows in two ways: veth9 has a link-layer entry with index 0, and ppp0 is a name the lookup
// answers with 0. Neither may become an interface, nor may ppp0's address entry bring it back.
TEST(InterfaceList, PassesOverEntriesOfInterfacesThatAreGone) {
  EntryList list;
  list.Link("eth0", 2, kEth0Mac).Link("veth9", 0, kWlanMac).Bare("ppp0").Ipv4("ppp0", {10, 64, 0, 1});
  IndexBook book({});
  const std::vector<KernelInterface> expected = {{.index = 2, .name = "eth0", .hardware_address = kEth0Mac}};
  EXPECT_EQ(CollectInterfaces(list.head(), book.Lookup()), expected);
}

// At most the 8 bytes a sockaddr_ll holds, which is also all an adapter table entry of
// Windows holds.
TEST(InterfaceList, HardwareAddressHasTheLinkLayersLengthUpToEightBytes) {
  EntryList list;
  const Mac infiniband_prefix = {1, 2, 3, 4, 5, 6, 7, 8};
  // ib0 claims 20 bytes but yields the 8 that are there. sit0's four zero bytes are kept as an
  // address of length 4, so the length decides and not the value; only length 0 gives an empty
  // address.
  list.Link("ib0", 2, infiniband_prefix, IFF_UP, 20).Link("sit0", 3, Mac{0, 0, 0, 0}).Link("tun0", 4, Mac{});
  IndexBook book({});
  const auto interfaces = CollectInterfaces(list.head(), book.Lookup());
  ASSERT_EQ(interfaces.size(), 3u);
  EXPECT_EQ(interfaces[0].hardware_address, infiniband_prefix);
  EXPECT_EQ(interfaces[1].hardware_address, Mac(4));
  EXPECT_TRUE(interfaces[2].hardware_address.empty());
}

TEST(InterfaceList, EmptyListGivesNoInterfaces) {
  IndexBook book({});
  EXPECT_TRUE(CollectInterfaces(nullptr, book.Lookup()).empty());
}

}  // namespace
