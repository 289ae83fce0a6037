// The user's folders of a test, in a temporary directory of its own so that no test
// touches the real home: $XDG_RUNTIME_DIR (the private runtime folder with the work
// folders) and $XDG_STATE_HOME (the log). The paths are spelt out here, as a user would
// find them, rather than asked of the code under test.
#pragma once

#include <filesystem>
#include <string_view>

#include "temp_dir.h"

namespace test_support {

struct UserFolders {
  TempDir dir;
  std::filesystem::path runtime = dir.path() / "runtime";
  std::filesystem::path state = dir.path() / "state";
  ScopedEnv runtime_env{"XDG_RUNTIME_DIR", runtime.string()};
  ScopedEnv state_env{"XDG_STATE_HOME", state.string()};

  // The work folder of the edition "VexaKey" or "VexaKeyAdmin".
  std::filesystem::path WorkFolder(std::string_view edition = "VexaKey") const {
    return runtime / "vexakey" / edition;
  }
  // The client's log.
  std::filesystem::path LogFile() const { return state / "vexakey" / "Vexakey.txt"; }
};

}  // namespace test_support
