#include "vexakey/app/start_pin.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "vexakey/app/command_switches.h"
#include "vexakey/state/program_state.h"

namespace vexakey::app {
namespace {

constexpr int kExitBadCommandLine = 2;

std::optional<int> DescriptorNumber(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;  // no sign
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size() || fd > kPinDescriptorMax) return std::nullopt;
  return fd;
}

// Closes `fd`. A standard descriptor stays open on /dev/null instead, so that no file the
// program opens later takes its number and is written to as its output.
void GiveUpDescriptor(int fd) {
  if (fd > STDERR_FILENO) {
    ::close(fd);
    return;
  }
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) {
    ::close(fd);
  } else if (null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
}

// Reads into `buffer` one byte at a time up to and with the first '\n', the end of input
// or a full buffer; the bytes read, or -1 with errno set.
ssize_t ReadLine(int fd, std::span<char> buffer) {
  std::size_t size = 0;
  while (size < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + size, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    if (buffer[size++] == '\n') break;
  }
  return static_cast<ssize_t>(size);
}

std::string DescriptorProblem(int fd, std::string_view what) {
  return "descriptor " + std::to_string(fd) + " of --pin-fd " + std::string(what);
}

}  // namespace

PinDescriptor FindPinDescriptor(std::span<char* const> arguments) {
  PinDescriptor found;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (!arguments[i] || arguments[i] != kPinDescriptorSwitch) continue;
    if (found.fd || !found.problem.empty()) return {std::nullopt, "--pin-fd is given more than once"};
    const bool has_value = i + 1 < arguments.size() && arguments[i + 1];
    found.fd = has_value ? DescriptorNumber(arguments[i + 1]) : std::nullopt;
    if (!found.fd) found.problem = "--pin-fd needs the number of an open descriptor";
  }
  return found;
}

std::optional<std::string> PinOfLine(std::string_view line) {
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kAutoStartPinMax || line.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(line);
}

bool ReadPinDescriptor(int fd, key::SecretText* pin, std::string* problem) {
  std::array<char, kPinLineMax> buffer{};
  const ssize_t size = ReadLine(fd, buffer);
  const int error = errno;
  GiveUpDescriptor(fd);
  std::optional<std::string> text;
  if (size > 0) text = PinOfLine({buffer.data(), static_cast<std::size_t>(size)});
  state::WipeBytes({reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()});
  if (size < 0) *problem = DescriptorProblem(fd, std::string("cannot be read: ") + std::strerror(error));
  if (size == 0) *problem = DescriptorProblem(fd, "gave no line");
  if (size > 0 && !text) *problem = DescriptorProblem(fd, "gave a line that is no PIN");
  if (!text) return false;
  pin->Set(*text);
  state::WipeText(*text);
  return true;
}

std::string TakeStartCommand(std::span<char*> arguments, StartCommand* start) {
  const PinDescriptor descriptor = FindPinDescriptor(arguments);
  const bool pin_switch = HasPinSwitch(arguments);
  start->automatic = IsAutoStart(arguments);
  std::string text = TakeAutoStartPin(arguments);  // first of all: it leaves the process list
  std::string problem = descriptor.problem;
  if (problem.empty() && descriptor.fd && pin_switch) problem = "the PIN is given both by -P: and by --pin-fd";
  if (problem.empty() && !descriptor.fd) start->pin.Set(text);
  state::WipeText(text);
  if (problem.empty() && descriptor.fd) ReadPinDescriptor(*descriptor.fd, &start->pin, &problem);
  return problem;
}

int ReportBadCommandLine(std::string_view program, std::string_view problem) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(),
               static_cast<int>(problem.size()), problem.data());
  return kExitBadCommandLine;
}

}  // namespace vexakey::app