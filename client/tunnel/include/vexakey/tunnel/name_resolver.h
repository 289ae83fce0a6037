// Name resolution for the tunnel endpoint: a router address given as a host name is
// replaced by its IPv4 address on the systems whose tool needs one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexakey::tunnel {

// The dotted IPv4 address ("%d.%d.%d.%d") of a name, or nothing when it does not resolve.
using NameResolver = std::function<std::optional<std::string>(std::string_view name)>;

// The system's resolver (getaddrinfo, IPv4 only); the first address it gives.
std::optional<std::string> ResolveIpv4Address(std::string_view name);

}  // namespace vexakey::tunnel
