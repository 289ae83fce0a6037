// ipseclose: what the clean-up entry starts at login ("ipseclose -c") after a client
// ended without removing its IPsec tunnel policy. It removes the policy the way the
// client does, with the tool of this system's OS class, and empties the Run value
// VexaKey_Close and its autostart entry, so it runs once.
//
// "ipseclose --guard PID" is the tunnel guard the client starts with its tunnel on Linux
// (guard.h): it removes the tunnel as soon as the client ends without doing so.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "guard.h"
#include "left_over_removal.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/tunnel/tunnel_guard.h"
#include "vexakey/work_folder/work_folder.h"

namespace {

enum ExitCode : int { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

constexpr std::string_view kCleanUpSwitch = "-c";

constexpr const char* kUsage =
    "Usage: ipseclose -c\n"
    "       ipseclose --guard PID\n"
    "-c: removes the IPsec tunnel policy a VexaKey client left installed, with the policy\n"
    "tool of this system's class, working in the client's work folder\n"
    "($XDG_RUNTIME_DIR/vexakey/VexaKey, else ~/.cache/vexakey/run/VexaKey);\n"
    "then empties the Run value VexaKey_Close and removes its autostart entry.\n"
    "VEXAKEY_WINDOWS_VERSION (\"5.1\", say) makes this system count as that Windows version.\n"
    "--guard PID: the tunnel guard, which the client (process PID, the guard's parent)\n"
    "starts in its working folder as it sets up its strongSwan tunnel. It waits, using no\n"
    "processor time, until the client ends or removes the tunnel itself (the connection\n"
    "file goes; then it ends at once). When the client ended first (a crash, SIGKILL), it\n"
    "takes the tunnel down at once, unloads it and its secret, wipes and deletes the\n"
    "connection file, empties VexaKey_Close, ends this user's runs of the base\n"
    "directory's tools/getweb and deletes their reply files in the client's work folder.\n"
    "SIGTERM, SIGHUP and SIGINT do not end it; a newer guard of the client does.\n"
    "Exit codes: 0 done, 1 the removal could not run, 2 a wrong command line.\n";

void Tell(const std::string& text) { std::fprintf(stderr, "ipseclose: %s\n", text.c_str()); }

int CleanUp() {
  // The policy tools run, and leave their files, where the client runs them.
  const vexakey::work_folder::PreparedFolder work =
      vexakey::work_folder::PrepareWorkFolder(vexakey::work_folder::kUserEditionFolder);
  if (!work.ready()) {
    Tell(work.Problem());
    return kExitFailed;
  }
  const std::string os_class(vexakey::tunnel::OsClassOf(vexakey::tunnel::CurrentOsVersion()));
  if (!vexakey::ipseclose::RemoveLeftOverPolicy(os_class, work.folder, false)) {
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

// A process id as the client writes it: decimal digits only, above 0.
std::optional<pid_t> ProcessIdOf(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

int Refuse(const std::string& why) {
  Tell(why);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc >= 2 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (argc == 2 && first == kCleanUpSwitch) return CleanUp();
  if (first == vexakey::tunnel::kGuardSwitch) {
    const std::optional<pid_t> client = argc == 3 ? ProcessIdOf(argv[2]) : std::nullopt;
    if (!client) return Refuse("expects --guard and the client's process id");
    return vexakey::ipseclose::RunGuard(*client);
  }
  return Refuse("expects exactly the switch -c, or --guard and a process id");
}
