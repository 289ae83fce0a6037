// The route dump parser against hand-built netlink messages: what it keeps of a route,
// dumps in several datagrams, multipath, and every length that does not fit.
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "vexakey/platform/adapters/route_dump.h"

namespace {

using vexakey::platform::DumpOrigin;
using vexakey::platform::DumpProgress;
using vexakey::platform::Ipv4Address;
using vexakey::platform::KernelRoute;
using vexakey::platform::ParseRouteDump;
using vexakey::platform::RouteDumpParser;
using vexakey::platform::RouteNextHop;
using Bytes = std::vector<std::uint8_t>;

// Both values must match for a message to belong to the dump. The port is what netlink carries in
// nlmsg_pid.
constexpr DumpOrigin kOrigin{.sequence = 41, .port = 3377};

// ---- A small builder of netlink messages, laid out as the kernel lays them out.

template <typename T>
Bytes BytesOf(const T& value) {
  // Copies the object as it lies in memory, in host byte order, so T must be trivially copyable.
  Bytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Rounds up to a multiple of 4 and fills with zeros: 6 bytes become (6 + 3) & ~3 = 8, and 8 stay
// 8.
void PadTo4(Bytes& bytes) { bytes.resize((bytes.size() + 3) & ~std::size_t{3}); }

// rta_len counts the header and the payload but not the padding. A payload of 2 bytes gives
// rta_len 6 in 8 bytes of output, so a reader must round the length up to find the next attribute.
Bytes Attribute(std::uint16_t type, const Bytes& payload) {
  const rtattr header{.rta_len = static_cast<unsigned short>(sizeof(rtattr) + payload.size()), .rta_type = type};
  Bytes bytes = Join({BytesOf(header), payload});
  PadTo4(bytes);
  return bytes;
}

Bytes U32Attribute(std::uint16_t type, std::uint32_t value) { return Attribute(type, BytesOf(value)); }
Bytes AddressAttribute(std::uint16_t type, Ipv4Address address) {
  return Attribute(type, Bytes(address.begin(), address.end()));
}

// rtnh_len covers the header and the nested attributes. No padding is added here because Attribute
// has already padded its output.
Bytes NextHop(int ifindex, const Bytes& attributes) {
  const rtnexthop header{.rtnh_len = static_cast<unsigned short>(sizeof(rtnexthop) + attributes.size()),
                         .rtnh_flags = 0, .rtnh_hops = 0, .rtnh_ifindex = ifindex};
  return Join({BytesOf(header), attributes});
}

// As with attributes, nlmsg_len leaves out the padding that follows. Type, flags and origin can be
// chosen freely so that tests can build messages the parser must pass over or refuse.
Bytes Message(std::uint16_t type, const Bytes& payload, std::uint16_t flags = NLM_F_MULTI,
              DumpOrigin origin = kOrigin) {
  const nlmsghdr header{.nlmsg_len = static_cast<std::uint32_t>(sizeof(nlmsghdr) + payload.size()),
                        .nlmsg_type = type, .nlmsg_flags = flags, .nlmsg_seq = origin.sequence,
                        .nlmsg_pid = origin.port};
  Bytes bytes = Join({BytesOf(header), payload});
  PadTo4(bytes);
  return bytes;
}

// The defaults describe an IPv4 default route of the main table, so a test names only the fields
// in which its route differs.
struct RouteHeader {
  std::uint8_t table = RT_TABLE_MAIN;
  std::uint8_t dst_len = 0;
  std::uint8_t type = RTN_UNICAST;
  std::uint8_t family = AF_INET;
};

// rtmsg is 12 bytes long, so the attributes after it start on a 4-byte boundary without padding.
Bytes RoutePayload(RouteHeader header, const Bytes& attributes) {
  const rtmsg route{.rtm_family = header.family, .rtm_dst_len = header.dst_len, .rtm_src_len = 0, .rtm_tos = 0,
                    .rtm_table = header.table, .rtm_protocol = RTPROT_BOOT, .rtm_scope = RT_SCOPE_UNIVERSE,
                    .rtm_type = header.type, .rtm_flags = 0};
  return Join({BytesOf(route), attributes});
}

Bytes RouteMessage(RouteHeader header, const Bytes& attributes, std::uint16_t flags = NLM_F_MULTI,
                   DumpOrigin origin = kOrigin) {
  return Message(RTM_NEWROUTE, RoutePayload(header, attributes), flags, origin);
}

// The payload is the result of the dump: 0 for success, a negative errno for failure.
Bytes DoneMessage(int error = 0) { return Message(NLMSG_DONE, BytesOf(error)); }
// The kernel's error message holds the code and then the header of the request it answers. Code 0
// is an acknowledgment and not an error.
Bytes ErrorMessage(int error) { return Message(NLMSG_ERROR, Join({BytesOf(error), BytesOf(nlmsghdr{})}), 0); }

// A default route of the main table via `gateway` on interface `oif`.
Bytes DefaultRoute(std::uint32_t oif, Ipv4Address gateway, std::uint32_t metric) {
  return RouteMessage({}, Join({U32Attribute(RTA_TABLE, RT_TABLE_MAIN), U32Attribute(RTA_PRIORITY, metric),
                                AddressAttribute(RTA_GATEWAY, gateway), U32Attribute(RTA_OIF, oif)}));
}

// ---- Reading routes.

TEST(RouteDump, KeepsEveryIpv4RouteWithItsTableAndPrefix) {
  // The parser does not select: the /24 route and the local table's route are kept beside the
  // default route. Choosing the main table's default routes is left to the assembly step, and the
  // destination attribute is read past without being stored.
  const Bytes dump = Join({
      RouteMessage({}, Join({U32Attribute(RTA_TABLE, RT_TABLE_MAIN), U32Attribute(RTA_PRIORITY, 600),
                             AddressAttribute(RTA_GATEWAY, {192, 168, 1, 1}), U32Attribute(RTA_OIF, 2),
                             AddressAttribute(RTA_PREFSRC, {192, 168, 1, 10})})),
      RouteMessage({.dst_len = 24}, Join({U32Attribute(RTA_TABLE, RT_TABLE_MAIN),
                                          AddressAttribute(RTA_DST, {192, 168, 1, 0}), U32Attribute(RTA_OIF, 2)})),
      RouteMessage({.table = RT_TABLE_LOCAL, .dst_len = 32, .type = RTN_LOCAL},
                   Join({U32Attribute(RTA_TABLE, RT_TABLE_LOCAL), U32Attribute(RTA_OIF, 1)})),
      DoneMessage(),
  });
  const auto routes = ParseRouteDump(dump, kOrigin);
  ASSERT_TRUE(routes);
  const std::vector<KernelRoute> expected = {
      {.table = RT_TABLE_MAIN, .dst_len = 0, .type = RTN_UNICAST, .oif = 2, .gateway = Ipv4Address{192, 168, 1, 1},
       .prefsrc = Ipv4Address{192, 168, 1, 10}, .metric = 600},
      {.table = RT_TABLE_MAIN, .dst_len = 24, .type = RTN_UNICAST, .oif = 2},
      {.table = RT_TABLE_LOCAL, .dst_len = 32, .type = RTN_LOCAL, .oif = 1},
  };
  EXPECT_EQ(*routes, expected);
}

// The header's table field is one byte, so 1000 can only come from the attribute. The second route
// has no attributes at all: its table comes from the header, its interface and metric are 0, and
// its gateway and source are unset.
TEST(RouteDump, TableAttributeOverridesTheHeaderAndMissingValuesAreZero) {
  // Tables above 255 only fit the attribute; the header then says RT_TABLE_COMPAT.
  const Bytes dump = Join({RouteMessage({.table = RT_TABLE_COMPAT}, U32Attribute(RTA_TABLE, 1000)),
                           RouteMessage({.table = RT_TABLE_MAIN}, {}), DoneMessage()});
  const auto routes = ParseRouteDump(dump, kOrigin);
  ASSERT_TRUE(routes);
  ASSERT_EQ(routes->size(), 2u);
  EXPECT_EQ(routes->at(0).table, 1000u);
  EXPECT_EQ(routes->at(1), (KernelRoute{.table = RT_TABLE_MAIN, .dst_len = 0, .type = RTN_UNICAST}));
}

TEST(RouteDump, ReadsEveryNextHopOfAMultipathRoute) {
  // The hops differ in length: 8 + 8 = 16 bytes, 8 + 16 = 24, and a bare header of 8. The parser
  // must therefore step by each rtnh_len, and it must skip RTA_FLOW to reach the second hop's
  // gateway.
  const Bytes hops = Join({NextHop(3, AddressAttribute(RTA_GATEWAY, {10, 0, 0, 1})),
                           NextHop(4, Join({U32Attribute(RTA_FLOW, 9), AddressAttribute(RTA_GATEWAY, {10, 0, 1, 1})})),
                           NextHop(5, {})});
  const Bytes dump = Join({RouteMessage({}, Join({U32Attribute(RTA_PRIORITY, 20), Attribute(RTA_MULTIPATH, hops)})),
                           DoneMessage()});
  const auto routes = ParseRouteDump(dump, kOrigin);
  ASSERT_TRUE(routes);
  ASSERT_EQ(routes->size(), 1u);
  const std::vector<RouteNextHop> expected = {
      {.oif = 3, .gateway = Ipv4Address{10, 0, 0, 1}}, {.oif = 4, .gateway = Ipv4Address{10, 0, 1, 1}}, {.oif = 5}};
  EXPECT_EQ(routes->front().next_hops, expected);
  EXPECT_EQ(routes->front().metric, 20u);
  // The interfaces stay in the hops; the route's own interface is not filled in from them.
  EXPECT_EQ(routes->front().oif, 0u);
}

TEST(RouteDump, ReadsADumpSpreadOverSeveralDatagrams) {
  // The parser keeps its routes from one Feed to the next, and a datagram may hold one message or
  // several. It answers kMore until the done message arrives, even when the datagram ended
  // cleanly.
  RouteDumpParser parser(kOrigin);
  EXPECT_EQ(parser.Feed(Join({DefaultRoute(2, {10, 0, 0, 1}, 100), DefaultRoute(3, {10, 0, 1, 1}, 50)})),
            DumpProgress::kMore);
  EXPECT_EQ(parser.Feed(DefaultRoute(4, {10, 0, 2, 1}, 70)), DumpProgress::kMore);
  EXPECT_EQ(parser.Feed(DoneMessage()), DumpProgress::kDone);
  ASSERT_EQ(parser.routes().size(), 3u);
  EXPECT_EQ(parser.routes()[0].oif, 2u);
  EXPECT_EQ(parser.routes()[1].oif, 3u);
  EXPECT_EQ(parser.routes()[2].oif, 4u);
  EXPECT_FALSE(parser.interrupted());

  // Done stays done: what comes after is not read.
  EXPECT_EQ(parser.Feed(DefaultRoute(5, {10, 0, 3, 1}, 1)), DumpProgress::kDone);
  EXPECT_EQ(parser.routes().size(), 3u);
}

// The first three messages fail the origin check, by sequence or by port. The third matters most:
// were a done message of another dump accepted, reading would stop before the route on interface
// 2. The rest are ours but carry no IPv4 route, and an error message with code 0 must not fail the
// dump.
TEST(RouteDump, PassesOverMessagesThatAreNotOursOrCarryNoIpv4Route) {
  const Bytes dump = Join({
      RouteMessage({}, U32Attribute(RTA_OIF, 7), NLM_F_MULTI, {.sequence = 40, .port = kOrigin.port}),
      RouteMessage({}, U32Attribute(RTA_OIF, 8), NLM_F_MULTI, {.sequence = kOrigin.sequence, .port = 1}),
      Message(NLMSG_DONE, BytesOf(0), NLM_F_MULTI, {.sequence = 40, .port = kOrigin.port}),
      RouteMessage({.family = AF_INET6}, U32Attribute(RTA_OIF, 9)),
      Message(NLMSG_NOOP, {}),
      ErrorMessage(0),  // an acknowledgment
      DefaultRoute(2, {10, 0, 0, 1}, 0),
      DoneMessage(),
  });
  const auto routes = ParseRouteDump(dump, kOrigin);
  ASSERT_TRUE(routes);
  ASSERT_EQ(routes->size(), 1u);
  EXPECT_EQ(routes->front().oif, 2u);
}

// The kernel sets NLM_F_DUMP_INTR when the tables changed while it was dumping them. The dump
// still ends as kDone, and the caller learns from interrupted() that the routes may not fit
// together.
TEST(RouteDump, NotesADumpInterruptedByAChange) {
  RouteDumpParser parser(kOrigin);
  EXPECT_EQ(parser.Feed(Join({RouteMessage({}, {}, NLM_F_MULTI | NLM_F_DUMP_INTR), DoneMessage()})),
            DumpProgress::kDone);
  EXPECT_TRUE(parser.interrupted());
}

TEST(RouteDump, RequestAsksTheKernelForEveryIpv4Route) {
  const Bytes request = vexakey::platform::RouteDumpRequest(kOrigin.sequence);
  ASSERT_EQ(request.size(), sizeof(nlmsghdr) + sizeof(rtmsg));
  nlmsghdr header;
  rtmsg route;
  std::memcpy(&header, request.data(), sizeof(header));
  std::memcpy(&route, request.data() + sizeof(header), sizeof(route));
  EXPECT_EQ(header.nlmsg_len, request.size());
  EXPECT_EQ(header.nlmsg_type, RTM_GETROUTE);
  EXPECT_EQ(header.nlmsg_flags, NLM_F_REQUEST | NLM_F_DUMP);
  EXPECT_EQ(header.nlmsg_seq, kOrigin.sequence);
  EXPECT_EQ(route.rtm_family, AF_INET);
  EXPECT_EQ(route.rtm_table, 0);
}

// ---- Dumps that fail.

Bytes WithLength(Bytes message, std::uint32_t nlmsg_len) {
  // nlmsg_len is the first field of the header, so overwriting the first four bytes changes the
  // stated length and leaves the real size alone.
  std::memcpy(message.data(), &nlmsg_len, sizeof(nlmsg_len));
  return message;
}

// The done message makes the dump complete, so a failure can only come from the attributes.
Bytes RouteWithRawAttributes(const Bytes& attributes) { return Join({RouteMessage({}, attributes), DoneMessage()}); }

// The stated length and the number of payload bytes are given apart, so that they can disagree;
// Attribute would always make them fit.
Bytes RawAttribute(std::uint16_t rta_len, std::uint16_t type, std::size_t payload_bytes) {
  Bytes bytes = BytesOf(rtattr{.rta_len = rta_len, .rta_type = type});
  bytes.resize(bytes.size() + payload_bytes);
  return bytes;
}

Bytes MultipathRoute(const Bytes& hops) { return RouteWithRawAttributes(Attribute(RTA_MULTIPATH, hops)); }

// The same for a next hop: `rtnh_len` is what the header claims, `following_bytes` is what really
// comes after it.
Bytes RawNextHop(std::uint16_t rtnh_len, std::size_t following_bytes) {
  Bytes bytes = BytesOf(rtnexthop{.rtnh_len = rtnh_len, .rtnh_flags = 0, .rtnh_hops = 0, .rtnh_ifindex = 2});
  bytes.resize(bytes.size() + following_bytes);
  return bytes;
}

struct FailingDump {
  std::string name;
  Bytes bytes;
};

// Cases show by name in test listings.
void PrintTo(const FailingDump& c, std::ostream* out) { *out << c.name; }

class RouteDumpFailure : public testing::TestWithParam<FailingDump> {};

// Failure is final: a complete, well-formed dump fed afterwards does not revive the parser.
// ParseRouteDump must give nothing for the same bytes, even where a good route was read before the
// fault.
TEST_P(RouteDumpFailure, GivesNoRoutes) {
  RouteDumpParser parser(kOrigin);
  EXPECT_EQ(parser.Feed(GetParam().bytes), DumpProgress::kFailed);
  EXPECT_EQ(parser.Feed(Join({DefaultRoute(2, {10, 0, 0, 1}, 0), DoneMessage()})), DumpProgress::kFailed);
  EXPECT_FALSE(ParseRouteDump(GetParam().bytes, kOrigin));
}

const Bytes kRoute = DefaultRoute(2, {10, 0, 0, 1}, 0);

// Many cases miss by the smallest step: 15 bytes for a 16-byte message header, 3 for a 4-byte
// attribute header, 7 for an 8-byte next hop. Others claim more than is there: an attribute of 12
// bytes with 8 present, or a next hop of 16 with 12 present. InterfaceOfTwoBytes is padded to 4
// payload bytes, so it fails only if the parser goes by rta_len. LengthPastTheEnd rewrites the
// first message's length, since WithLength changes the start of the joined bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteDumpFailure,
    testing::Values(
        FailingDump{"KernelError", Join({kRoute, ErrorMessage(-EPERM)})},
        FailingDump{"ErrorWithoutCode", Join({kRoute, Message(NLMSG_ERROR, Bytes(3))})},
        FailingDump{"DoneWithError", Join({kRoute, DoneMessage(-EINTR)})},
        FailingDump{"HeaderCutShort", Join({kRoute, Bytes(sizeof(nlmsghdr) - 1)})},
        FailingDump{"LengthBelowHeader", Join({WithLength(kRoute, sizeof(nlmsghdr) - 1), DoneMessage()})},
        FailingDump{"LengthPastTheEnd", WithLength(Join({kRoute, DoneMessage()}), 4096)},
        FailingDump{"RouteHeaderCutShort", Join({Message(RTM_NEWROUTE, Bytes(sizeof(rtmsg) - 1)), DoneMessage()})},
        FailingDump{"AttributeLengthBelowHeader", RouteWithRawAttributes(RawAttribute(3, RTA_OIF, 4))},
        FailingDump{"AttributeLengthPastTheMessage", RouteWithRawAttributes(RawAttribute(12, RTA_OIF, 4))},
        FailingDump{"InterfaceOfTwoBytes", RouteWithRawAttributes(Attribute(RTA_OIF, Bytes(2)))},
        FailingDump{"MetricOfEightBytes", RouteWithRawAttributes(Attribute(RTA_PRIORITY, Bytes(8)))},
        FailingDump{"GatewayOfSixteenBytes", RouteWithRawAttributes(Attribute(RTA_GATEWAY, Bytes(16)))},
        FailingDump{"SourceOfThreeBytes", RouteWithRawAttributes(Attribute(RTA_PREFSRC, Bytes(3)))},
        FailingDump{"NextHopCutShort", MultipathRoute(Bytes(sizeof(rtnexthop) - 1))},
        FailingDump{"NextHopLengthBelowHeader", MultipathRoute(RawNextHop(7, 0))},
        FailingDump{"NextHopLengthPastTheAttribute", MultipathRoute(RawNextHop(16, 4))},
        FailingDump{"NextHopGatewayOfTwoBytes", MultipathRoute(NextHop(2, Attribute(RTA_GATEWAY, Bytes(2))))},
        FailingDump{"NextHopAttributePastItsEnd",
                    MultipathRoute(NextHop(2, RawAttribute(8, RTA_GATEWAY, 0)))}),
    [](const testing::TestParamInfo<FailingDump>& param_info) { return param_info.param.name; });

// A missing end is not an error to the parser, which waits for more. ParseRouteDump gets the whole
// dump at once, so for it the same bytes, or none at all, give no result instead of a partial or
// empty route list.
TEST(RouteDump, WithoutDoneTheDumpIsNotComplete) {
  EXPECT_EQ(RouteDumpParser(kOrigin).Feed(kRoute), DumpProgress::kMore);
  EXPECT_FALSE(ParseRouteDump(kRoute, kOrigin));
  EXPECT_FALSE(ParseRouteDump({}, kOrigin));
}

}  // namespace
