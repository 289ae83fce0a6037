// What every end-to-end client runs with: settings, autostart entries, the sealed PIN,
// the instance lock, the work folders and the log in a private place, and no Windows
// version, so the host's classes apply.
#pragma once

#include "temp_dir.h"
#include "user_folders.h"

namespace e2e {

struct ClientEnvironment {
  test_support::TempDir registry_dir;
  test_support::ScopedEnv registry_env{"VEXAKEY_REGISTRY_DIR", registry_dir.path().string()};
  test_support::ScopedEnv autostart_env{"XDG_CONFIG_HOME", (registry_dir.path() / "config").string()};
  test_support::ScopedEnv protection_env{"VEXAKEY_DATA_PROTECTION_DIR", (registry_dir.path() / "key").string()};
  test_support::ScopedEnv lock_env{"VEXAKEY_INSTANCE_LOCK_DIR", registry_dir.path().string()};
  test_support::ScopedEnv windows_env{"VEXAKEY_WINDOWS_VERSION", ""};
  test_support::UserFolders user_folders;  // the work folders and the log
};

}  // namespace e2e
