// The local addresses with a default route, read from the route table listing that
// "route print" writes on Windows. Two layouts: 2000 and XP list the active routes
// after a "Metric" header and end with a "Default Gateway:" line; Vista and 7 put the
// IPv4 routes between lines of '='.
//
// Lines end in "\r\n" and count up to their first 79 characters. A route line holds
// destination, netmask, gateway, interface and metric, separated by blanks and tabs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/host/host_state.h"

namespace vexakey::host {

inline constexpr std::size_t kRouteLineMax = 79;
inline constexpr const char* kRouteListingFile = "route.txt";

enum class RouteListingLayout {
  kXp,     // 2000 and XP: default routes via the default gateway first, then the others last-first
  kVista,  // Vista and 7: default routes in listing order
};

// The layout of an OS class: kVista for "vista", kXp for any other.
RouteListingLayout LayoutOfClass(std::string_view os_class);

struct RouteFields {
  std::string destination, netmask, gateway, interface, metric;  // at most 19 characters each
};

// Splits a route line; nothing when one of the first four fields does not end at a blank.
std::optional<RouteFields> SplitRouteLine(std::string_view line);

// The interface addresses of the default routes (destination and netmask "0.0.0.0"), at
// most kMaxLocalAddresses, in the layout's order. A listing that does not have the
// layout's landmarks gives none; a line without a line end, an empty line or a route
// line that cannot be split ends the reading with what was found before it.
std::vector<std::string> ParseRouteListing(std::string_view listing, RouteListingLayout layout);

// Rebuilds `table` from "route.txt" in `directory` (empty: the current one) and deletes
// the file. Without the file the table is only emptied.
void ParseRoutePrint(LocalAddressTable& table, const std::filesystem::path& directory, std::string_view os_class);

}  // namespace vexakey::host
