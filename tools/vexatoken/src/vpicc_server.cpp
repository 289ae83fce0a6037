#include "vpicc_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

namespace vexakey::vexatoken {

namespace {

constexpr int kRetryMs = 1000;

// SIGTERM and SIGINT end the wait of poll() through a pipe.
int g_stop_pipe[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_stop_pipe[1], &byte, 1);
}

bool InstallStopSignals() {
  if (::pipe2(g_stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigemptyset(&action.sa_mask);
  return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// Waits for the socket (or only the time, with fd -1); false when told to stop.
bool WaitFor(int fd, int timeout_ms) {
  std::array<pollfd, 2> fds{{{g_stop_pipe[0], POLLIN, 0}, {fd, POLLIN, 0}}};
  for (;;) {
    const int ready = ::poll(fds.data(), fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    return !(ready > 0 && (fds[0].revents & POLLIN));
  }
}

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

AddressList Resolve(const VpcdAddress& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0) found = nullptr;
  return {found, &::freeaddrinfo};
}

int Connect(const addrinfo* addresses) {
  for (const addrinfo* a = addresses; a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      const int on = 1;  // each answer goes out at once: the reader waits for it
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

bool SendAll(int fd, const Bytes& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

enum class Ended { kByVpcd, kStopped };

// Answers the reader until vpcd closes the connection or a signal says stop.
Ended Serve(int fd, PlayedCard& card) {
  FrameReader frames;
  std::array<std::uint8_t, 4096> buffer;
  for (;;) {
    if (!WaitFor(fd, -1)) return Ended::kStopped;
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Ended::kByVpcd;
    // vpcd writes a message's length and its bytes apart: acknowledge at once, or its
    // Nagle wait for our delayed acknowledgement holds every command up by ~40 ms.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    frames.Feed({buffer.data(), static_cast<std::size_t>(n)});
    while (auto message = frames.Next()) {
      const auto answer = card.Answer(*message);
      if (!answer) continue;
      const auto framed = Frame(*answer);
      if (!framed || !SendAll(fd, *framed)) return Ended::kByVpcd;
    }
  }
}

}  // namespace

int ServeToVpcd(PlayedCard& card, const VpcdAddress& address, std::ostream& log) {
  if (!InstallStopSignals()) return 1;
  const AddressList addresses = Resolve(address);
  if (!addresses) {
    log << "vexatoken: cannot resolve " << address.host << "\n";
    return 1;
  }
  const std::string where = address.host + ":" + std::to_string(address.port);
  bool said_waiting = false;
  for (;;) {
    const int fd = Connect(addresses.get());
    if (fd < 0) {
      if (!said_waiting) log << "waiting for vpcd at " << where << "\n" << std::flush;
      said_waiting = true;
      if (!WaitFor(-1, kRetryMs)) return 0;
      continue;
    }
    log << "in the reader of vpcd at " << where << "\n" << std::flush;
    said_waiting = false;
    const Ended ended = Serve(fd, card);
    ::close(fd);  // the card leaves the reader
    if (ended == Ended::kStopped) return 0;
    log << "vpcd at " << where << " went away\n" << std::flush;
  }
}

}  // namespace vexakey::vexatoken