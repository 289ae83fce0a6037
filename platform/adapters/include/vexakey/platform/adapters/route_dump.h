// The IPv4 route dump of rtnetlink, as bytes: the request, and the reading of the
// kernel's answer. No socket here, so any bytes can be fed in by tests and the fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vexakey/platform/adapters/kernel_tables.h"

namespace vexakey::platform {

// Whose answer a message is: the request's sequence number and the port id of the
// socket that sent it. Messages for anyone else are passed over.
struct DumpOrigin {
  std::uint32_t sequence = 0;
  std::uint32_t port = 0;
};

// An RTM_GETROUTE request with NLM_F_DUMP for every IPv4 route.
std::vector<std::uint8_t> RouteDumpRequest(std::uint32_t sequence);

enum class DumpProgress { kMore, kDone, kFailed };

// Reads the answer to RouteDumpRequest, one received datagram at a time. Every IPv4
// route is kept, whatever its table or prefix. The dump fails on an error message, an
// error in NLMSG_DONE, or any length that does not fit; once done or failed it stays so.
class RouteDumpParser {
 public:
  explicit RouteDumpParser(DumpOrigin origin) : origin_(origin) {}

  DumpProgress Feed(std::span<const std::uint8_t> datagram);

  // The kernel flagged the dump as interrupted by a change (NLM_F_DUMP_INTR): the
  // routes may be inconsistent and a new dump is worth a try.
  bool interrupted() const { return interrupted_; }

  // The routes read so far, in dump order.
  const std::vector<KernelRoute>& routes() const { return routes_; }

 private:
  DumpProgress ReadMessages(std::span<const std::uint8_t> bytes);

  DumpOrigin origin_;
  DumpProgress progress_ = DumpProgress::kMore;
  bool interrupted_ = false;
  std::vector<KernelRoute> routes_;
};

// A whole answer at once: the routes when it reaches NLMSG_DONE, else nothing.
std::optional<std::vector<KernelRoute>> ParseRouteDump(std::span<const std::uint8_t> bytes, DumpOrigin origin);

}  // namespace vexakey::platform