// Takes the instance lock named by its first argument and holds it until killed.
// With "--start-child" it first starts a long "sleep" the careless way (every
// descriptor inherited), to show that the lock does not pass to children.
// Prints "<creation> <child pid or 0>" once it holds (or failed to take) the lock.
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "vexakey/platform/instance_lock.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const vexakey::platform::InstanceLock lock(argv[1]);
  pid_t child = 0;
  if (argc > 2 && std::strcmp(argv[2], "--start-child") == 0) {
    char sleep_program[] = "sleep";
    char seconds[] = "60";
    char* child_argv[] = {sleep_program, seconds, nullptr};
    if (::posix_spawnp(&child, "sleep", nullptr, nullptr, child_argv, environ) != 0) return 3;
  }
  std::printf("%u %d\n", lock.creation(), static_cast<int>(child));
  std::fflush(stdout);
  for (;;) ::pause();
}
