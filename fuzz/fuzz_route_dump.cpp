// The kernel's route dump is read byte by byte from a socket: any bytes must end in
// routes or no routes, and what is read must not depend on how the bytes were cut into
// datagrams at message boundaries. The routes read then go through the assembly of the
// adapter table's answers.
//
// Input: the request's sequence number and the socket's port id (4 bytes each, host
// order), then the kernel's answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vexakey/platform/adapters/adapter_assembly.h"
#include "vexakey/platform/adapters/route_dump.h"

namespace {

const std::vector<vexakey::platform::KernelInterface> kInterfaces = {
    {.index = 1, .name = "lo", .loopback = true, .ipv4_addresses = {{127, 0, 0, 1}}},
    {.index = 2, .name = "eth0", .hardware_address = {2, 0, 0, 0, 0, 2}, .ipv4_addresses = {{192, 0, 2, 2}}},
    {.index = 3, .name = "tun0"},
};

// Feeds the answer as two datagrams, cut after its first message when that message's
// length fits; the result must be the one of reading it whole.
vexakey::platform::DumpProgress FeedInTwo(std::span<const std::uint8_t> answer,
                                          vexakey::platform::RouteDumpParser& parser) {
  std::uint32_t first_length = 0;
  if (answer.size() >= sizeof(first_length)) std::memcpy(&first_length, answer.data(), sizeof(first_length));
  const std::size_t cut = (std::size_t{first_length} + 3) & ~std::size_t{3};
  if (first_length < 16 || cut > answer.size()) return parser.Feed(answer);
  parser.Feed(answer.first(cut));
  return parser.Feed(answer.subspan(cut));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexakey::platform::DumpOrigin origin;
  if (size < sizeof(origin.sequence) + sizeof(origin.port)) return 0;
  std::memcpy(&origin.sequence, data, sizeof(origin.sequence));
  std::memcpy(&origin.port, data + sizeof(origin.sequence), sizeof(origin.port));
  const std::span<const std::uint8_t> answer(data + 8, size - 8);

  const auto routes = vexakey::platform::ParseRouteDump(answer, origin);
  vexakey::platform::RouteDumpParser parser(origin);
  const vexakey::platform::DumpProgress progress = FeedInTwo(answer, parser);
  if ((progress == vexakey::platform::DumpProgress::kDone) != routes.has_value()) std::abort();
  if (!routes) return 0;
  if (parser.routes() != *routes) std::abort();

  const auto adapters = vexakey::platform::AssembleAdapters(kInterfaces, *routes);
  if (adapters.size() != 2) std::abort();
  const auto addresses = vexakey::platform::AssembleDefaultRouteAddresses(kInterfaces, *routes);
  if (std::set<std::string>(addresses.begin(), addresses.end()).size() != addresses.size()) std::abort();
  return 0;
}
