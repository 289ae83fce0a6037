// A dialog over simulated readers, a private registry, scripted message boxes and
// scripted features, its program in a base directory of its own that has a "tools"
// folder, started there, and the user's folders in a place of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "scripted_features.h"
#include "scripted_message_boxes.h"
#include "sim_tokens.h"
#include "temp_dir.h"
#include "user_folders.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/start_pin.h"
#include "vexakey/app/token_readers.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/platform/fake_launcher.h"

namespace client_test {

class DialogTest : public ::testing::Test {
 public:
  DialogTest();
  ~DialogTest() override;

  // Builds the dialog and runs its start-up. As the program's main does, the PIN of
  // "-P:" leaves the command line (its words the arguments) for `start` first.
  vexakey::app::CVPNClientDlg& Start(const vexakey::app::Edition& edition = vexakey::app::kUserEdition);

  void Click(int id);
  std::string Text(int id) const { return dialog->ControlText(id); }
  bool Shown(int id) const { return !dialog->Control(id)->isHidden(); }
  bool Enabled(int id) const { return dialog->Control(id)->isEnabled(); }
  void Type(int id, const std::string& text);
  void Tick(int id, bool on);

  // Processes events until `done` holds or `timeout_ms` passes; returns `done()`.
  static bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000);

  std::string RegistryRunValue(const std::string& name) const;
  void SetRunValue(const std::string& name, const std::string& value) const;

  test_support::TempDir registry_dir;
  test_support::ScopedEnv registry_env{"VEXAKEY_REGISTRY_DIR", registry_dir.path().string()};
  // The Run values' autostart entries and the sealed auto-connect PIN stay in the test's own place.
  test_support::ScopedEnv autostart_env{"XDG_CONFIG_HOME", (registry_dir.path() / "config").string()};
  test_support::ScopedEnv protection_env{"VEXAKEY_DATA_PROTECTION_DIR", (registry_dir.path() / "key").string()};
  test_support::ScopedEnv windows_env{"VEXAKEY_WINDOWS_VERSION", ""};
  // The work folders and the log.
  test_support::UserFolders user_folders;
  test_support::SimTokens tokens{2};
  test_support::TempDir base_dir;
  QString previous_dir = QDir::currentPath();

  ScriptedMessageBoxes boxes;
  ScriptedFeatures features;
  vexakey::platform::FakeLauncher launcher;
  vexakey::app::TokenReaders* readers = &vexakey::app::UtapiReaders();
  std::string program_path = (base_dir.path() / "VexaKey").string();  // its folder is the base directory
  std::string command_line = program_path;  // its words are the arguments
  vexakey::app::StartCommand start;
  int process_ends = 0;
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog;
};

}  // namespace client_test
