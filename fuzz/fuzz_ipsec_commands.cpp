// The tunnel values come from the router's reply: whatever they hold, values that pass
// their checks must never change the arguments of the IPsec tools' commands. Input: the
// local address, router address, secure subnet, IKE, ESP and key, one per line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/platform/command_line.h"
#include "vexakey/tunnel/ipsec_commands.h"
#include "vexakey/tunnel/ipsec_values.h"

namespace {

using namespace vexakey::tunnel;

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> Lines(std::string_view data) {
  std::vector<std::string> lines;
  while (lines.size() < 5) {
    const std::size_t end = data.find('\n');
    if (end == std::string_view::npos) break;
    lines.emplace_back(data.substr(0, end));
    data.remove_prefix(end + 1);
  }
  lines.emplace_back(data);
  lines.resize(6);
  return lines;
}

std::vector<std::string> Arguments(const std::string& command) {
  const auto plan = vexakey::platform::PlanCommand(command);
  Require(plan.has_value() && plan->output_file.empty());
  return plan->arguments;
}

// The three rule commands of the 2000/XP tool: 19 arguments, the tunnel endpoint after
// "-t" and the key after "-a".
void CheckSetIpsecRule(const std::string& command, const std::string& endpoint, const std::string& psk) {
  const std::vector<std::string> arguments = Arguments(command);
  Require(arguments.size() == 19 && arguments[0] == "SetIPSec" && arguments[3] == "-t" && arguments[4] == endpoint &&
          arguments[10] == "-a" && arguments[11] == "P:" + psk && arguments[18].size() == 2);
}

void CheckCommands(const IpsecValues& values) {
  const std::vector<std::string> set_ipsec = SetIpsecInstallCommands(kSetIpsecToolText, values);
  Require(set_ipsec.size() == 7);
  CheckSetIpsecRule(set_ipsec[0], values.local_ip, values.psk);
  CheckSetIpsecRule(set_ipsec[3], values.local_ip, values.psk);
  CheckSetIpsecRule(set_ipsec[4], values.router_address, values.psk);
  for (const std::size_t i : {1u, 2u, 5u, 6u}) Require(Arguments(set_ipsec[i]).size() == 6);

  const std::vector<std::string> consec = ConsecInstallCommands(kConsecToolText, values);
  Require(consec.size() == 2 && Arguments(consec[0]).size() == 7);
  const std::vector<std::string> rule = Arguments(consec[1]);
  Require(rule.size() == 18 && rule[14] == "remotetunnelendpoint=" + values.router_address &&
          rule[17] == "auth1psk=" + values.psk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = Lines({reinterpret_cast<const char*>(data), size});
  const TunnelParameters tunnel{lines[0], lines[1], lines[2], lines[3], lines[4], lines[5]};
  if (const auto values = DeriveIpsecValues(tunnel)) CheckCommands(*values);
  return 0;
}
