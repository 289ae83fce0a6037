#include "vexakey/getweb/url_input.h"

#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexakey::getweb {

namespace {

constexpr char kLineEnd = '\n';

UrlInput Failure(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

UrlInput JudgeUrlInput(std::string_view received, bool at_end) {
  const std::size_t end = received.find(kLineEnd);
  const std::string_view line = received.substr(0, end);
  if (line.size() > kMaxUrlLine) {
    return Failure("the URL read from the descriptor is longer than " + std::to_string(kMaxUrlLine) + " bytes");
  }
  if (end == std::string_view::npos) {
    return at_end ? Failure("the URL read from the descriptor has no line end") : UrlInput{};
  }
  if (line.find('\0') != std::string_view::npos) return Failure("the URL read from the descriptor holds a NUL byte");
  return {std::string(line), ""};
}

UrlInput ReadUrlFromDescriptor(int fd, bool (*stop_requested)()) {
  std::string received;
  char chunk[512];
  UrlInput judged;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
      if (!stop_requested()) continue;
      judged = Failure("stopped by a signal while reading the URL");
      break;
    }
    if (n < 0) {
      judged = Failure("cannot read the URL from descriptor " + std::to_string(fd) + ": " + std::strerror(errno));
      break;
    }
    received.append(chunk, static_cast<std::size_t>(n));
    judged = JudgeUrlInput(received, n == 0);
    if (judged.url || !judged.error.empty()) break;
  }
  ::close(fd);
  // The text read holds the password: it goes no further than the URL.
  ::explicit_bzero(received.data(), received.size());
  ::explicit_bzero(chunk, sizeof chunk);
  return judged;
}

}  // namespace vexakey::getweb