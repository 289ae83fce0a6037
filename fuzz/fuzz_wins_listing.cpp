// The WINS listing is what a system command printed; its interface names go into
// command lines. Whatever the bytes, a name stays within 29 characters, and the command
// built from it splits into exactly the arguments meant: the name one argument, the
// server address after "static".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vexakey/host/wins_server.h"
#include "vexakey/platform/command_line.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  for (const auto& name : vexakey::host::WinsInterfaceNames(listing)) {
    Require(!name.empty() && name.size() <= vexakey::host::kInterfaceNameMax);
    const auto plan = vexakey::platform::PlanCommand(vexakey::host::SetWinsCommand(name, "10.1.1.9"));
    Require(plan.has_value());
    const std::vector<std::string> expected = {"netsh", "interface", "ip", "set", "wins", name, "static", "10.1.1.9"};
    Require(plan->arguments == expected);
  }
  return 0;
}
