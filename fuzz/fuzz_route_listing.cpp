// The route table listing is what a system command printed: the parser must take any
// bytes in either layout, keep at most ten addresses of at most 19 characters, and a
// split line's fields stay within their limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vexakey/host/route_listing.h"

namespace {

using namespace vexakey::host;

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckAddresses(std::string_view listing, RouteListingLayout layout) {
  const auto addresses = ParseRouteListing(listing, layout);
  Require(addresses.size() <= static_cast<std::size_t>(kMaxLocalAddresses));
  for (const auto& address : addresses) Require(address.size() <= kLocalEntryMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  CheckAddresses(listing, RouteListingLayout::kXp);
  CheckAddresses(listing, RouteListingLayout::kVista);
  if (const auto fields = SplitRouteLine(listing.substr(0, kRouteLineMax))) {
    for (const auto* field : {&fields->destination, &fields->netmask, &fields->gateway, &fields->interface,
                              &fields->metric}) {
      Require(field->size() <= 19);
    }
  }
  return 0;
}
