// Key jobs against simulated tokens made with vexatoken, with a private registry and
// data-protection key, and a window that records what the jobs tell it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim_tokens.h"
#include "temp_dir.h"
#include "vexakey/key/pin_jobs.h"
#include "vexakey/profile/account_profile.h"

namespace key_test {

class RecordingWindow final : public vexakey::key::KeyJobWindow {
 public:
  void ShowKeyMessage(std::string_view text) override { messages.emplace_back(text); }
  void EnableActionButtons(bool enabled) override { button_states.push_back(enabled); }
  void ExitClient() override { ++exits; }

  std::vector<std::string> messages;
  std::vector<bool> button_states;  // every change, in order
  int exits = 0;
};

class KeyJobTest : public ::testing::Test {
 protected:
  KeyJobTest();
  ~KeyJobTest() override;

  // A factory-fresh token in slot 0 whose reader is g_szReader.
  void InsertFactoryToken(int model = 2, const std::string& serial_hex = "0102030405060708");
  // Provisions the key in slot 0 with `profile`, `user_pin` and `access_code`.
  void Provision(const vexakey::profile::AccountProfile& profile, const std::string& user_pin,
                 const std::string& access_code);
  // The profile file's bytes replaced: `record` followed by zero bytes.
  void WriteRawRecord(const std::string& record);
  // Retry attribute of a PIN key (0xF1 officer, 0xF2 user) in the token's image.
  int PinRetryAttribute(int key_id) const;
  // Whether the token's image still holds the profile file.
  bool HasProfileFile() const;
  // Whether `pin` opens the key as user PIN (a fresh session, so no state carries over).
  bool UserPinOpens(const std::string& pin) const;

  static vexakey::profile::AccountProfile SampleProfile();

  test_support::TempDir settings_dir;
  test_support::ScopedEnv registry_env{"VEXAKEY_REGISTRY_DIR", settings_dir.path().string()};
  test_support::ScopedEnv protection_env{"VEXAKEY_DATA_PROTECTION_DIR", (settings_dir.path() / "keys").string()};
  // A transaction left open by a job shows as a quick failure of the next one.
  test_support::ScopedEnv transaction_env{"VEXAKEY_TRANSACTION_TIMEOUT_MS", "500"};
  test_support::SimTokens tokens{2};
  RecordingWindow window;
};

}  // namespace key_test
