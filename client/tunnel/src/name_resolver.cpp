#include "vexakey/tunnel/name_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace vexakey::tunnel {

namespace {

struct AddressListDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

}  // namespace

std::optional<std::string> ResolveIpv4Address(std::string_view name) {
  const std::string host(name);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
  sockaddr_in address{};
  if (list->ai_addrlen < sizeof address) return std::nullopt;
  std::memcpy(&address, list->ai_addr, sizeof address);
  const std::uint32_t ip = ntohl(address.sin_addr.s_addr);
  return std::to_string(ip >> 24) + '.' + std::to_string((ip >> 16) & 0xFFu) + '.' +
         std::to_string((ip >> 8) & 0xFFu) + '.' + std::to_string(ip & 0xFFu);
}

}  // namespace vexakey::tunnel
