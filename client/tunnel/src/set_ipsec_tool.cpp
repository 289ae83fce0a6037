#include "set_ipsec_tool.h"

#include <system_error>

#include "vexakey/platform/clock.h"
#include "vexakey/tunnel/ipsec_commands.h"
#include "vexakey/tunnel/ipsec_tool_file.h"
#include "vexakey/tunnel/ipsec_tool_resource.h"

namespace vexakey::tunnel {

namespace {

constexpr int kAfterWritingMs = 500;
constexpr int kBeforeDeletingMs = 200;

std::filesystem::path ToolFile(const IpsecHost& host) { return host.working_dir / kToolFileName; }

// The tool file does not outlive the policy change.
void DeleteToolFile(const IpsecHost& host) {
  platform::Pause(kBeforeDeletingMs);
  std::error_code ignored;
  std::filesystem::remove(ToolFile(host), ignored);
}

}  // namespace

// A resource that cannot be found or written is not reported. Its commands are not
// started then: the program name would be looked up on PATH instead, and whatever
// "SetIPSec" was found there would be handed the preshared key.
bool SetIpsecTool::WriteToolOut(const IpsecHost& host) const {
  bool written = false;
  if (const auto resource = FindProgramResource(resource_type_, resource_number_)) {
    if (const auto tool = ParseToolResource(*resource)) written = WriteToolFile(ToolFile(host), tool->program);
  }
  platform::Pause(kAfterWritingMs);
  return written;
}

void SetIpsecTool::Install(const IpsecValues& values, TunnelParameters&, IpsecHost& host) const {
  const bool written = WriteToolOut(host);
  g_bIpsecApplied = true;
  if (written) RunIpsecCommands(SetIpsecInstallCommands(kSetIpsecToolText, values), host);
  DeleteToolFile(host);
}

void SetIpsecTool::Remove(IpsecHost& host) const {
  if (WriteToolOut(host)) RunIpsecCommands(SetIpsecRemoveCommands(kSetIpsecToolText), host);
  host.dialog.StopTimers();
  DeleteToolFile(host);
}

}  // namespace vexakey::tunnel
