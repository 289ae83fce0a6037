// AutoStart: what the auto-connect entry starts at login ("AutoStart -A"). It starts the
// client VexaKey beside it in automatic mode, in its own directory. No PIN passes on any
// command line: the client unseals the PIN kept for auto connect itself.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "vexakey/platform/program_path.h"

namespace {

enum ExitCode : int { kExitStarted = 0, kExitNotStarted = 1, kExitUsage = 2 };

constexpr std::string_view kClientName = "VexaKey";
constexpr const char* kAutomaticSwitch = "-A";

constexpr const char* kUsage =
    "Usage: AutoStart -A\n"
    "Starts the VexaKey client in this program's directory in automatic mode: it logs in\n"
    "with the PIN kept for auto connect and connects, its window hidden. The\n"
    "\"Use Auto Connect on next time\" setting makes the login session start this program.\n"
    "No PIN is taken on the command line.\n"
    "Exit codes: 0 the client was started (it then runs in place of this program),\n"
    "1 it could not be started, 2 a wrong command line.\n";

void Tell(const std::string& text) { std::fprintf(stderr, "AutoStart: %s\n", text.c_str()); }

int StartClient() {
  // Its own file as the kernel knows it: the client is beside it whatever the working
  // directory, a link it was started through or the name a PATH lookup found it by.
  const std::filesystem::path folder = vexakey::platform::OwnProgramFolder();
  if (folder.empty()) {
    Tell("cannot tell which directory this program is in");
    return kExitNotStarted;
  }
  const std::string client = (folder / kClientName).string();
  if (::access(client.c_str(), X_OK) != 0) {
    Tell("cannot start the client " + client + ": " + std::strerror(errno));
    return kExitNotStarted;
  }
  if (::chdir(folder.c_str()) != 0) {
    Tell("cannot enter " + folder.string() + ": " + std::strerror(errno));
    return kExitNotStarted;
  }
  std::string program = client;
  std::string automatic = kAutomaticSwitch;
  char* arguments[] = {program.data(), automatic.data(), nullptr};
  ::execv(client.c_str(), arguments);
  Tell("cannot start the client " + client + ": " + std::strerror(errno));
  return kExitNotStarted;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return kExitStarted;
  }
  if (argc != 2 || std::strcmp(argv[1], kAutomaticSwitch) != 0) {
    // A PIN offered here is refused, not passed on: it would show in the process list.
    Tell("expects exactly the switch -A");
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return StartClient();
}
