// The client's command line is whatever started it: NUL-separated arguments (the first
// the program). Taking the PIN must give exactly what the line's "-P:" names, leave only
// '*' where it stood and keep the start automatic when the line asked for it; the PIN
// descriptor switch is read or refused; a line from the descriptor gives a PIN no longer
// than "-P:" takes, or none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/command_switches.h"
#include "client/app/start_pin.h"

namespace {

std::vector<std::string> Arguments(std::string_view data) {
  std::vector<std::string> arguments;
  for (std::size_t from = 0; from <= data.size();) {
    const std::size_t end = std::min(data.find('\0', from), data.size());
    arguments.emplace_back(data.substr(from, end - from));
    from = end + 1;
  }
  return arguments;
}

void CheckPinTaking(std::vector<std::string> arguments) {
  const std::vector<std::string> given = arguments;
  const std::string before = client::JoinCommandLine(arguments);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  const bool automatic = client::IsAutoStart(argv);
  if (automatic != client::IsAutoStart(before)) std::abort();
  const std::string pin = client::TakeAutoStartPin(argv);
  if (pin.size() > client::kAutoStartPinMax) std::abort();
  for (std::size_t i = 0; i < given.size(); ++i) {  // a character taken is a '*' now
    for (std::size_t k = 0; k < given[i].size(); ++k) {
      if (arguments[i][k] != given[i][k] && arguments[i][k] != '*') std::abort();
    }
  }
  if (client::IsAutoStart(client::KeptCommandLine(arguments, automatic)) != automatic) std::abort();
  // A quoted program path puts quotes into the joined line that no argument holds.
  if (given[0].find_first_of(" \t") != std::string::npos) return;
  if (pin != client::AutoStartPin(before)) std::abort();
  const std::string left = client::AutoStartPin(client::JoinCommandLine(arguments));
  if (left.size() != pin.size() || left.find_first_not_of("* ") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckPinTaking(Arguments(text));

  std::vector<std::string> arguments = Arguments(text);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  const client::PinDescriptor descriptor = client::FindPinDescriptor(argv);
  if (descriptor.fd && (*descriptor.fd < 0 || *descriptor.fd > client::kPinDescriptorMax)) std::abort();
  const bool named = text.find(client::kPinDescriptorSwitch) != std::string_view::npos;
  if (!named && (descriptor.fd || !descriptor.problem.empty())) std::abort();

  const std::optional<std::string> pin = client::PinOfLine(text);
  const std::string_view line_end("\n\0", 2);
  if (pin && (pin->size() > client::kAutoStartPinMax || pin->find_first_of(line_end) != std::string::npos)) std::abort();
  return 0;
}
