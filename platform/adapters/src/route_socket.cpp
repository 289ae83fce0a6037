#include "route_socket.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <span>

#include "vexakey/platform/adapters/route_dump.h"

namespace vexakey::platform {
namespace {

// A dump of even a large table arrives within milliseconds; the timeout only keeps a
// misbehaving kernel answer from hanging the caller.
constexpr int kReceiveTimeoutSeconds = 5;
// A change to the routes while they are dumped flags the dump; it is taken again, and
// the last one counts when every attempt was flagged.
constexpr int kDumpAttempts = 3;
// Dump datagrams are sized to what the reader takes, up to 32 KiB; a larger one
// would arrive cut, which fails the dump.
constexpr std::size_t kDatagramBytes = 64 * 1024;

std::uint32_t NextSequence() {
  static std::atomic<std::uint32_t> sequence{1};
  return sequence.fetch_add(1);
}

class RouteSocket {
 public:
  RouteSocket() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
  ~RouteSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RouteSocket(const RouteSocket&) = delete;
  RouteSocket& operator=(const RouteSocket&) = delete;

  // Bound, with the receive timeout set; learns the port id the kernel gave it.
  bool Open() {
    if (fd_ < 0) return false;
    const timeval timeout{.tv_sec = kReceiveTimeoutSeconds, .tv_usec = 0};
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0) return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) return false;
    socklen_t length = sizeof(local);
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0 || length != sizeof(local)) return false;
    port_ = local.nl_pid;
    return true;
  }

  std::uint32_t port() const { return port_; }

  bool SendToKernel(std::span<const std::uint8_t> message) {
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
      sent =
          ::sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel));
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
  }

  // One datagram from the kernel (an empty one when another sender's was passed
  // over); nothing on an error, a timeout or a datagram cut short.
  std::optional<std::span<const std::uint8_t>> Receive(std::span<std::uint8_t> buffer) {
    sockaddr_nl sender{};
    iovec part{.iov_base = buffer.data(), .iov_len = buffer.size()};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof(sender);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t received;
    do {
      received = ::recvmsg(fd_, &message, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0 || (message.msg_flags & MSG_TRUNC) != 0) return std::nullopt;
    if (sender.nl_pid != 0) return std::span<const std::uint8_t>{};
    return std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(received));
  }

 private:
  int fd_;
  std::uint32_t port_ = 0;
};

// One dump on a fresh socket, read until NLMSG_DONE.
std::optional<RouteDumpParser> DumpOnce() {
  RouteSocket socket;
  if (!socket.Open()) return std::nullopt;
  const std::uint32_t sequence = NextSequence();
  if (!socket.SendToKernel(RouteDumpRequest(sequence))) return std::nullopt;
  RouteDumpParser parser({.sequence = sequence, .port = socket.port()});
  std::vector<std::uint8_t> buffer(kDatagramBytes);
  for (;;) {
    const auto datagram = socket.Receive(buffer);
    if (!datagram) return std::nullopt;
    switch (parser.Feed(*datagram)) {
      case DumpProgress::kDone: return parser;
      case DumpProgress::kFailed: return std::nullopt;
      case DumpProgress::kMore: break;
    }
  }
}

}  // namespace

std::optional<std::vector<KernelRoute>> DumpKernelRoutes() {
  std::optional<RouteDumpParser> dump;
  for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
    dump = DumpOnce();
    if (!dump || !dump->interrupted()) break;
  }
  if (!dump) return std::nullopt;
  return dump->routes();
}

}  // namespace vexakey::platform