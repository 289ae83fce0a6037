#include "vexakey/platform/adapters/route_dump.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace vexakey::platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Netlink messages, attributes and next hops all start on 4-byte boundaries.
constexpr std::size_t AlignedSize(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

// The caller has checked that `bytes` holds a T.
template <typename T>
T ReadValue(Bytes bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

// The bytes after one item of `size`; the last item may lack its padding.
Bytes After(Bytes bytes, std::size_t size) { return bytes.subspan(std::min(AlignedSize(size), bytes.size())); }

// Calls read(type, payload) for every attribute; false on a length that does not fit
// or when read refuses. Fewer than a header's bytes at the end are padding.
template <typename Read>
bool ReadAttributes(Bytes bytes, Read read) {
  while (bytes.size() >= sizeof(rtattr)) {
    const auto attribute = ReadValue<rtattr>(bytes);
    if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > bytes.size()) return false;
    const Bytes payload = bytes.subspan(sizeof(rtattr), attribute.rta_len - sizeof(rtattr));
    if (!read(static_cast<std::uint16_t>(attribute.rta_type & NLA_TYPE_MASK), payload)) return false;
    bytes = After(bytes, attribute.rta_len);
  }
  return true;
}

bool ReadU32(Bytes payload, std::uint32_t& value) {
  if (payload.size() != sizeof(value)) return false;
  value = ReadValue<std::uint32_t>(payload);
  return true;
}

bool ReadAddress(Bytes payload, std::optional<Ipv4Address>& address) {
  if (payload.size() != Ipv4Address{}.size()) return false;
  address.emplace();
  std::copy(payload.begin(), payload.end(), address->begin());
  return true;
}

bool ReadNextHops(Bytes bytes, std::vector<RouteNextHop>& hops) {
  while (!bytes.empty()) {
    if (bytes.size() < sizeof(rtnexthop)) return false;
    const auto header = ReadValue<rtnexthop>(bytes);
    if (header.rtnh_len < sizeof(rtnexthop) || header.rtnh_len > bytes.size()) return false;
    RouteNextHop hop{.oif = static_cast<std::uint32_t>(header.rtnh_ifindex)};
    const Bytes attributes = bytes.subspan(sizeof(rtnexthop), header.rtnh_len - sizeof(rtnexthop));
    const bool read = ReadAttributes(attributes, [&hop](std::uint16_t type, Bytes payload) {
      return type != RTA_GATEWAY || ReadAddress(payload, hop.gateway);
    });
    if (!read) return false;
    hops.push_back(hop);
    bytes = After(bytes, header.rtnh_len);
  }
  return true;
}

bool ReadRouteAttribute(std::uint16_t type, Bytes payload, KernelRoute& route) {
  switch (type) {
    case RTA_TABLE: return ReadU32(payload, route.table);
    case RTA_OIF: return ReadU32(payload, route.oif);
    case RTA_GATEWAY: return ReadAddress(payload, route.gateway);
    case RTA_PREFSRC: return ReadAddress(payload, route.prefsrc);
    case RTA_PRIORITY: return ReadU32(payload, route.metric);
    case RTA_MULTIPATH: return ReadNextHops(payload, route.next_hops);
    default: return true;
  }
}

// An RTM_NEWROUTE payload; false when it is malformed. Routes of other families are
// passed over.
bool ReadRoute(Bytes payload, std::vector<KernelRoute>& routes) {
  if (payload.size() < sizeof(rtmsg)) return false;
  const auto header = ReadValue<rtmsg>(payload);
  if (header.rtm_family != AF_INET) return true;
  KernelRoute route{.table = header.rtm_table, .dst_len = header.rtm_dst_len, .type = header.rtm_type};
  const bool read = ReadAttributes(After(payload, sizeof(rtmsg)), [&route](std::uint16_t type, Bytes data) {
    return ReadRouteAttribute(type, data, route);
  });
  if (!read) return false;
  routes.push_back(std::move(route));
  return true;
}

// The error code that NLMSG_ERROR and NLMSG_DONE carry first; 0 when DONE has none.
bool ReadErrorCode(Bytes payload, bool required, int& error) {
  error = 0;
  if (payload.size() < sizeof(error)) return !required;
  error = ReadValue<int>(payload);
  return true;
}

}  // namespace

std::vector<std::uint8_t> RouteDumpRequest(std::uint32_t sequence) {
  struct {
    nlmsghdr header;
    rtmsg route;
  } request{};
  request.header.nlmsg_len = sizeof(request);
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = sequence;
  request.route.rtm_family = AF_INET;
  std::vector<std::uint8_t> bytes(sizeof(request));
  std::memcpy(bytes.data(), &request, sizeof(request));
  return bytes;
}

DumpProgress RouteDumpParser::Feed(std::span<const std::uint8_t> datagram) {
  if (progress_ == DumpProgress::kMore) progress_ = ReadMessages(datagram);
  return progress_;
}

DumpProgress RouteDumpParser::ReadMessages(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (bytes.size() < sizeof(nlmsghdr)) return DumpProgress::kFailed;
    const auto header = ReadValue<nlmsghdr>(bytes);
    if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > bytes.size()) return DumpProgress::kFailed;
    const Bytes payload = bytes.subspan(sizeof(nlmsghdr), header.nlmsg_len - sizeof(nlmsghdr));
    bytes = After(bytes, header.nlmsg_len);
    if (header.nlmsg_seq != origin_.sequence || header.nlmsg_pid != origin_.port) continue;
    if ((header.nlmsg_flags & NLM_F_DUMP_INTR) != 0) interrupted_ = true;

    int error = 0;
    switch (header.nlmsg_type) {
      case NLMSG_DONE:
        return ReadErrorCode(payload, false, error) && error == 0 ? DumpProgress::kDone : DumpProgress::kFailed;
      case NLMSG_ERROR:
        // Error 0 is an acknowledgment, which a dump does not ask for: nothing to read.
        if (!ReadErrorCode(payload, true, error) || error != 0) return DumpProgress::kFailed;
        break;
      case RTM_NEWROUTE:
        if (!ReadRoute(payload, routes_)) return DumpProgress::kFailed;
        break;
      default:  // NLMSG_NOOP and whatever else carries no route
        break;
    }
  }
  return DumpProgress::kMore;
}

std::optional<std::vector<KernelRoute>> ParseRouteDump(std::span<const std::uint8_t> bytes, DumpOrigin origin) {
  RouteDumpParser parser(origin);
  if (parser.Feed(bytes) != DumpProgress::kDone) return std::nullopt;
  return parser.routes();
}

}  // namespace vexakey::platform