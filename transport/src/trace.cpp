#include "trace.h"
#include "vexakey/base/hex.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vexakey::transport {

namespace {

struct SecretCommand {
  std::uint8_t cla, ins;
};
// VERIFY, CHANGE PIN (both forms), WRITE KEY, and the block-cipher key commands (one of
// them loads a host-made key).
constexpr SecretCommand kSecretData[] = {{0x00, 0x20}, {0x80, 0x24}, {0x80, 0x5E},
                                         {0x80, 0xD4}, {0x90, 0xF2}, {0x90, 0xFC}};
// The private-key operation, and GET CHALLENGE: its random bytes may become a key.
constexpr SecretCommand kSecretAnswer[] = {{0x80, 0xC6}, {0x00, 0x84}};

template <std::size_t N>
bool Matches(const SecretCommand (&table)[N], std::span<const std::uint8_t> command) {
  if (command.size() < 2) return false;
  for (const auto& entry : table) {
    if (entry.cla == command[0] && entry.ins == command[1]) return true;
  }
  return false;
}

// " AA BB …": each byte after a blank.
void AppendHex(std::string& out, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  out += ' ';
  base::AppendHex(out, bytes, base::HexCase::kUpper, " ");
}

std::string Hidden(std::size_t count) { return " [" + std::to_string(count) + " bytes hidden]"; }

}  // namespace

bool CommandDataIsSecret(std::span<const std::uint8_t> command) { return Matches(kSecretData, command); }
bool ResponseDataIsSecret(std::span<const std::uint8_t> command) { return Matches(kSecretAnswer, command); }

std::string FormatCommandLine(std::span<const std::uint8_t> command) {
  std::string line = ">";
  constexpr std::size_t kHeaderAndLc = 5;
  if (CommandDataIsSecret(command) && command.size() > kHeaderAndLc) {
    AppendHex(line, command.first(kHeaderAndLc));
    line += Hidden(command.size() - kHeaderAndLc);
  } else {
    AppendHex(line, command);
  }
  return line;
}

std::string FormatResponseLine(std::span<const std::uint8_t> data, std::uint16_t sw, bool hide_data) {
  std::string line = "<";
  if (hide_data && !data.empty()) {
    line += Hidden(data.size());
  } else {
    AppendHex(line, data);
  }
  const std::uint8_t status[] = {static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw)};
  AppendHex(line, status);
  return line;
}

bool Tracing() {
  const char* path = std::getenv("UTCOMMAND_TRACE");
  return path && *path;
}

void TraceLine(const std::string& line) {
  const char* path = std::getenv("UTCOMMAND_TRACE");
  if (!path || !*path) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  // One write per line keeps lines whole when several processes trace to one file.
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace vexakey::transport