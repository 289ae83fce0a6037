// ipseclose: what the clean-up entry starts at login ("ipseclose -c") after a client
// ended without removing its IPsec tunnel policy. It removes the policy the way the
// client does, with the tool of this system's OS class, and empties the Run value
// VexaKey_Close and its autostart entry, so it runs once.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "client/startup/run_values.h"
#include "ipsec_policy.h"
#include "os_class.h"
#include "platform/launcher.h"

namespace {

enum ExitCode : int { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

constexpr const char* kCleanUpSwitch = "-c";

constexpr const char* kUsage =
    "Usage: ipseclose -c\n"
    "Removes the IPsec tunnel policy a VexaKey client left installed, with the policy\n"
    "tool of this system's class, working in the tools directory beside this program;\n"
    "then empties the Run value VexaKey_Close and removes its autostart entry.\n"
    "VEXAKEY_WINDOWS_VERSION (\"5.1\", say) makes this system count as that Windows version.\n"
    "Exit codes: 0 done, 1 the removal could not run, 2 a wrong command line.\n";

void Tell(const std::string& text) { std::fprintf(stderr, "ipseclose: %s\n", text.c_str()); }

// The removal's requests to the dialog: only the Run value matters here.
class CleanUpRequests final : public vexakey::host::IpsecDialogRequests {
 public:
  void CloseRunValue(int mode) override {
    if (mode != vexakey::host::IPSEC_REMOVE) return;
    client::WriteRunValue(client::kCloseValue, "");
    emptied = true;
  }
  void StopTimers() override {}
  void EndOfCall() override {}

  bool emptied = false;
};

// Where the client runs its tools: the tools directory of the base directory, where
// this program is.
std::filesystem::path WorkingDirectory() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return {};
  return std::filesystem::is_directory(folder / "tools", error) ? folder / "tools" : folder;
}

int CleanUp() {
  const std::filesystem::path working_dir = WorkingDirectory();
  if (working_dir.empty()) {
    Tell("cannot tell which directory this program is in");
    return kExitFailed;
  }
  const std::string os_class(vexakey::host::OsClassOf(vexakey::host::CurrentOsVersion()));
  CleanUpRequests requests;
  vexakey::host::IpsecHost host{.launcher = platform::SystemLauncher(), .working_dir = working_dir,
                                .dialog = requests};
  vexakey::host::TunnelParameters none;
  const bool removed = vexakey::host::ApplyIpsecPolicy(vexakey::host::IPSEC_REMOVE, os_class, none, host);
  if (!requests.emptied) client::WriteRunValue(client::kCloseValue, "");
  if (!removed) {
    Tell("the IPsec policy removal could not run");
    return kExitFailed;
  }
  if (os_class == "other") {
    Tell("this system has no IPsec policy tool of the client; nothing to remove. VexaKey_Close emptied.");
  } else {
    Tell("IPsec policy removed (system class " + os_class + "). VexaKey_Close emptied.");
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (argc != 2 || std::strcmp(argv[1], kCleanUpSwitch) != 0) {
    Tell("expects exactly the switch -c");
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return CleanUp();
}
