#include "set_ipsec_tool.h"

#include <system_error>

#include "ipsec_commands.h"
#include "ipsec_tool_file.h"
#include "ipsec_tool_resource.h"
#include "platform/clock.h"

namespace vexakey::host {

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

// A resource that cannot be found or written is not reported: the commands then find
// no tool and do nothing.
void SetIpsecTool::WriteToolOut(const IpsecHost& host) const {
  if (const auto resource = FindProgramResource(resource_type_, resource_number_)) {
    if (const auto tool = ParseToolResource(*resource)) WriteToolFile(ToolFile(host), tool->program);
  }
  platform::Pause(kAfterWritingMs);
}

void SetIpsecTool::Install(const IpsecValues& values, TunnelParameters&, IpsecHost& host) const {
  WriteToolOut(host);
  g_bIpsecApplied = true;
  RunIpsecCommands(SetIpsecInstallCommands(kSetIpsecToolText, values), host);
  DeleteToolFile(host);
}

void SetIpsecTool::Remove(IpsecHost& host) const {
  WriteToolOut(host);
  RunIpsecCommands(SetIpsecRemoveCommands(kSetIpsecToolText), host);
  host.dialog.StopTimers();
  DeleteToolFile(host);
}

}  // namespace vexakey::host
