// The adapter table's answers built from made-up interfaces and routes: metric order,
// preferred source against first address, duplicates, and the routes that give nothing.
#include <linux/rtnetlink.h>

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "vexakey/platform/adapters/adapter_assembly.h"

namespace {

using vexakey::platform::AdapterEntry;
using vexakey::platform::AssembleAdapters;
using vexakey::platform::AssembleDefaultRouteAddresses;
using vexakey::platform::Ipv4Address;
using vexakey::platform::KernelInterface;
using vexakey::platform::KernelRoute;
using vexakey::platform::RouteNextHop;
using Strings = std::vector<std::string>;

// Interface indexes as the routes name them. kGone has no entry in kInterfaces, so a route through
// it points at an interface the table does not know; index 0, used directly in some cases, stands
// for no interface at all.
constexpr std::uint32_t kLo = 1, kEth0 = 2, kWlan0 = 3, kTun0 = 4, kEth1 = 5, kGone = 99;

const std::vector<std::uint8_t> kEth0Mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const std::vector<std::uint8_t> kWlan0Mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
const std::vector<std::uint8_t> kEth1Mac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x05};

// The order matters: the results are expected to follow it, and AdapterGatewayCase reads eth0 and
// wlan0 by position. eth0 has two addresses, so a preferred source can differ from the first
// address; tun0 has neither an address nor a hardware address.
const std::vector<KernelInterface> kInterfaces = {
    {.index = kLo, .name = "lo", .loopback = true, .hardware_address = std::vector<std::uint8_t>(6),
     .ipv4_addresses = {{127, 0, 0, 1}}},
    {.index = kEth0, .name = "eth0", .hardware_address = kEth0Mac,
     .ipv4_addresses = {{192, 168, 1, 10}, {192, 168, 1, 11}}},
    {.index = kWlan0, .name = "wlan0", .hardware_address = kWlan0Mac, .ipv4_addresses = {{10, 0, 0, 5}}},
    {.index = kTun0, .name = "tun0"},
    {.index = kEth1, .name = "eth1", .hardware_address = kEth1Mac, .ipv4_addresses = {{172, 16, 0, 2}}},
};

// A route that counts as a default route: main table, prefix length 0, unicast. The helpers below
// each change one of these properties, so a case shows just what sets its route apart.
KernelRoute Default(std::uint32_t oif, std::uint32_t metric, std::optional<Ipv4Address> gateway = std::nullopt) {
  return {.table = RT_TABLE_MAIN, .dst_len = 0, .type = RTN_UNICAST, .oif = oif, .gateway = gateway, .metric = metric};
}

// Takes the route by value and returns the changed copy, so the helpers can be nested around
// Default or Multipath.
KernelRoute WithSource(KernelRoute route, Ipv4Address prefsrc) {
  route.prefsrc = prefsrc;
  return route;
}

KernelRoute InTable(KernelRoute route, std::uint32_t table) {
  route.table = table;
  return route;
}

// Any length above 0 makes the route cover a subnet instead of every destination.
KernelRoute WithPrefix(KernelRoute route, std::uint8_t dst_len) {
  route.dst_len = dst_len;
  return route;
}

// Types such as RTN_BLACKHOLE discard packets, so a route of that type is no way out even with an
// interface set.
KernelRoute OfType(KernelRoute route, std::uint8_t type) {
  route.type = type;
  return route;
}

// The route's own interface stays 0 and the interfaces stand in the hops, while the metric belongs
// to the route as a whole.
KernelRoute Multipath(std::uint32_t metric, std::vector<RouteNextHop> hops) {
  KernelRoute route = Default(0, metric);
  route.next_hops = std::move(hops);
  return route;
}

// The two routes with the lowest metrics must both vanish: metric 10 has no interface and no hops,
// and metric 5 is in table 100. The hop with interface 0 goes as well, without taking its
// neighbours along.
TEST(MainDefaultRoutes, OneWayOutPerNextHopWithTheRoutesMetricAndSource) {
  const std::vector<KernelRoute> routes = {
      Default(kEth0, 70, {{192, 168, 1, 1}}),
      WithSource(Multipath(50, {{.oif = kWlan0, .gateway = Ipv4Address{10, 0, 0, 1}}, {.oif = 0}, {.oif = kEth1}}),
                 {10, 0, 0, 5}),
      Default(0, 10),
      InTable(Default(kEth1, 5), 100),
  };
  // Sorted by metric, so both hops at 50 come before eth0 at 70 although eth0 was listed first.
  // The hops keep their own order, and each carries the route's source; the eth1 hop has no
  // gateway and must not borrow the one of wlan0.
  const std::vector<vexakey::platform::DefaultRoute> expected = {
      {.oif = kWlan0, .gateway = Ipv4Address{10, 0, 0, 1}, .prefsrc = Ipv4Address{10, 0, 0, 5}, .metric = 50},
      {.oif = kEth1, .gateway = std::nullopt, .prefsrc = Ipv4Address{10, 0, 0, 5}, .metric = 50},
      {.oif = kEth0, .gateway = Ipv4Address{192, 168, 1, 1}, .prefsrc = std::nullopt, .metric = 70},
  };
  EXPECT_EQ(vexakey::platform::MainDefaultRoutes(routes), expected);
}

// The expected addresses are compared in order. The name becomes part of the test's name, so it
// must be unique within the suite and made of letters, digits or underscores.
struct AddressCase {
  std::string name;
  std::vector<KernelRoute> routes;
  Strings expected;
};

// Cases show by name in test listings.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class DefaultRouteAddressesCase : public testing::TestWithParam<AddressCase> {};

TEST_P(DefaultRouteAddressesCase, Match) {
  EXPECT_EQ(AssembleDefaultRouteAddresses(kInterfaces, GetParam().routes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultRouteAddressesCase,
    testing::Values(
        AddressCase{"LowestMetricFirst",
                    {Default(kEth0, 600, {{192, 168, 1, 1}}), Default(kEth1, 0), Default(kWlan0, 100)},
                    {"172.16.0.2", "10.0.0.5", "192.168.1.10"}},
        AddressCase{"EqualMetricsKeepDumpOrder",
                    {Default(kWlan0, 100), Default(kEth1, 50), Default(kEth0, 100)},
                    {"172.16.0.2", "10.0.0.5", "192.168.1.10"}},
        AddressCase{"PreferredSourceBeforeFirstAddress",
                    {WithSource(Default(kEth0, 0), {192, 168, 1, 11}), Default(kWlan0, 5)},
                    {"192.168.1.11", "10.0.0.5"}},
        AddressCase{"EachAddressOnce",
                    {Default(kEth0, 10, {{192, 168, 1, 1}}), Default(kWlan0, 20),
                     Default(kEth0, 30, {{192, 168, 1, 254}}), WithSource(Default(kEth1, 40), {10, 0, 0, 5})},
                    {"192.168.1.10", "10.0.0.5"}},
        AddressCase{"LoopbackGivesNothing", {Default(kLo, 0), Default(kEth0, 10)}, {"192.168.1.10"}},
        AddressCase{"LoopbackGivesNothingEvenWithASource", {WithSource(Default(kLo, 0), {127, 0, 0, 1})}, {}},
        AddressCase{"InterfaceWithoutAddressGivesNothing", {Default(kTun0, 0), Default(kEth1, 10)}, {"172.16.0.2"}},
        AddressCase{
            "InterfaceWithoutAddressButASource", {WithSource(Default(kTun0, 0), {172, 16, 0, 2})}, {"172.16.0.2"}},
        AddressCase{
            "UnknownInterfaceGivesNothing", {Default(kGone, 0), WithSource(Default(kGone, 1), {10, 9, 9, 9})}, {}},
        AddressCase{"RouteWithoutInterfaceGivesNothing", {Default(0, 0)}, {}},
        AddressCase{"OtherTablesDoNotCount",
                    {InTable(Default(kWlan0, 0), 100), InTable(Default(kEth1, 0), RT_TABLE_LOCAL), Default(kEth0, 50)},
                    {"192.168.1.10"}},
        AddressCase{
            "OnlyDefaultRoutesCount", {WithPrefix(Default(kWlan0, 0), 24), Default(kEth0, 50)}, {"192.168.1.10"}},
        AddressCase{"OnlyUnicastRoutesCount",
                    {OfType(Default(kWlan0, 0), RTN_BLACKHOLE), OfType(Default(kEth1, 0), RTN_UNREACHABLE)},
                    {}},
        AddressCase{
            "EveryNextHopOfAMultipathRouteWithTheRoutesMetric",
            {Default(kEth0, 70), Multipath(50, {{.oif = kWlan0}, {.oif = 0}, {.oif = kEth1}}), Default(kEth0, 10)},
            {"192.168.1.10", "10.0.0.5", "172.16.0.2"}},
        AddressCase{"NextHopsShareTheRoutesSource",
                    {WithSource(Multipath(0, {{.oif = kWlan0}, {.oif = kEth1}}), {192, 168, 1, 11})},
                    {"192.168.1.11"}},
        AddressCase{"NoDefaultRoute", {}, {}}),
    [](const testing::TestParamInfo<AddressCase>& param_info) { return param_info.param.name; });

TEST(AssembleAdapters, OneEntryPerInterfaceInTheGivenOrderWithoutLoopback) {
  const std::vector<KernelRoute> routes = {Default(kEth0, 100, {{192, 168, 1, 1}})};
  const std::vector<AdapterEntry> expected = {
      {.name = "eth0", .hardware_address = kEth0Mac, .address = "192.168.1.10", .gateway = "192.168.1.1"},
      {.name = "wlan0", .hardware_address = kWlan0Mac, .address = "10.0.0.5", .gateway = ""},
      {.name = "tun0", .hardware_address = {}, .address = "0.0.0.0", .gateway = ""},
      {.name = "eth1", .hardware_address = kEth1Mac, .address = "172.16.0.2", .gateway = ""},
  };
  EXPECT_EQ(AssembleAdapters(kInterfaces, routes), expected);
}

// An empty gateway string means that no usable route through that interface names one.
struct GatewayCase {
  std::string name;
  std::vector<KernelRoute> routes;
  std::string eth0_gateway;
  std::string wlan0_gateway;
};

// Cases show by name in test listings.
void PrintTo(const GatewayCase& c, std::ostream* out) { *out << c.name; }

class AdapterGatewayCase : public testing::TestWithParam<GatewayCase> {};

TEST_P(AdapterGatewayCase, Match) {
  const std::vector<AdapterEntry> adapters = AssembleAdapters(kInterfaces, GetParam().routes);
  // Five interfaces less loopback. The assertion ends the test on a wrong size, before the entries
  // are indexed.
  ASSERT_EQ(adapters.size(), 4u);
  EXPECT_EQ(adapters[0].gateway, GetParam().eth0_gateway);
  EXPECT_EQ(adapters[1].gateway, GetParam().wlan0_gateway);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdapterGatewayCase,
    testing::Values(
        GatewayCase{"LowestMetricRouteOfTheInterface",
                    {Default(kEth0, 300, {{192, 168, 1, 1}}), Default(kWlan0, 5, {{10, 0, 0, 1}}),
                     Default(kEth0, 100, {{192, 168, 1, 254}})},
                    "192.168.1.254", "10.0.0.1"},
        GatewayCase{"EqualMetricsKeepDumpOrder",
                    {Default(kEth0, 100, {{192, 168, 1, 1}}), Default(kEth0, 100, {{192, 168, 1, 254}})},
                    "192.168.1.1", ""},
        GatewayCase{"RouteWithoutGatewayIsPassedOver", {Default(kEth0, 0), Default(kEth0, 10, {{192, 168, 1, 1}})},
                    "192.168.1.1", ""},
        GatewayCase{"OtherTablesAndPrefixesDoNotCount",
                    {InTable(Default(kEth0, 0, {{192, 168, 1, 9}}), 100),
                     WithPrefix(Default(kWlan0, 0, {{10, 0, 0, 9}}), 8)},
                    "", ""},
        GatewayCase{"EachNextHopForItsOwnInterface",
                    {Multipath(10, {{.oif = kEth0, .gateway = Ipv4Address{192, 168, 1, 1}},
                                    {.oif = kWlan0, .gateway = Ipv4Address{10, 0, 0, 1}}})},
                    "192.168.1.1", "10.0.0.1"}),
    [](const testing::TestParamInfo<GatewayCase>& param_info) { return param_info.param.name; });

// Entries come from the interfaces, so a route alone, even a valid default route, adds none.
TEST(AssembleAdapters, NoInterfacesGiveAnEmptyTable) {
  EXPECT_TRUE(AssembleAdapters({}, std::vector<KernelRoute>{Default(kEth0, 0, {{192, 168, 1, 1}})}).empty());
}

}  // namespace
