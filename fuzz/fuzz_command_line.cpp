// The client's command line is whatever started it: NUL-separated arguments (the first
// the program). Taking the PIN must give exactly the text after the first argument that
// begins with "-P:" up to the line's end, cut to 19 characters, and leave only '*' where
// it stood; the program's path never counts, for the PIN or for "-A"; the PIN descriptor
// switch is read or refused; a line from the descriptor gives a PIN no longer than "-P:"
// takes, or none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vexakey/app/command_switches.h"
#include "vexakey/app/start_pin.h"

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

// What "-P:" names, worked out apart from the code under test.
std::string ExpectedPin(const std::vector<std::string>& arguments) {
  std::size_t at = 1;
  while (at < arguments.size() && !arguments[at].starts_with(vexakey::app::kPinSwitch)) ++at;
  if (at >= arguments.size()) return {};
  std::string rest = arguments[at].substr(vexakey::app::kPinSwitch.size());
  for (std::size_t i = at + 1; i < arguments.size(); ++i) rest += ' ' + arguments[i];
  return rest.substr(0, vexakey::app::kAutoStartPinMax);
}

// The PIN and whether the start is automatic, as the client takes them from `arguments`.
std::pair<std::string, bool> Take(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  const bool automatic = vexakey::app::IsAutoStart(argv);
  return {vexakey::app::TakeAutoStartPin(argv), automatic};
}

void CheckPinTaking(std::vector<std::string> arguments) {
  const std::vector<std::string> given = arguments;
  const auto [pin, automatic] = Take(arguments);
  if (pin != ExpectedPin(given)) std::abort();
  if (arguments[0] != given[0]) std::abort();  // the program's path is never a PIN
  for (std::size_t i = 0; i < given.size(); ++i) {  // a character taken is a '*' now
    for (std::size_t k = 0; k < given[i].size(); ++k) {
      if (arguments[i][k] != given[i][k] && arguments[i][k] != '*') std::abort();
    }
  }
  std::vector<std::string> elsewhere = given;  // the same arguments, the program in another folder
  elsewhere[0] = "/opt/vexakey/VexaKey";
  if (Take(elsewhere) != std::make_pair(pin, automatic)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckPinTaking(Arguments(text));

  std::vector<std::string> arguments = Arguments(text);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  const vexakey::app::PinDescriptor descriptor = vexakey::app::FindPinDescriptor(argv);
  if (descriptor.fd && (*descriptor.fd < 0 || *descriptor.fd > vexakey::app::kPinDescriptorMax)) std::abort();
  const bool named = text.find(vexakey::app::kPinDescriptorSwitch) != std::string_view::npos;
  if (!named && (descriptor.fd || !descriptor.problem.empty())) std::abort();

  const std::optional<std::string> pin = vexakey::app::PinOfLine(text);
  const std::string_view line_end("\n\0", 2);
  if (pin && (pin->size() > vexakey::app::kAutoStartPinMax || pin->find_first_of(line_end) != std::string::npos))
    std::abort();
  return 0;
}
