// The host checks against scripted command output and registry values.
#include <gtest/gtest.h>

#include <map>

#include "vexakey/host/host_checks.h"

namespace {

using namespace vexakey;

// Answers each command with a scripted listing and records what ran.
struct ScriptedCommands {
  std::map<std::string, std::string> output;
  std::vector<std::string> ran;
  vexakey::host::CommandCapture Capture() {
    return [this](const std::string& command, std::size_t capacity, int pause) {
      EXPECT_EQ(capacity, host::kCaptureSize);
      EXPECT_EQ(pause, 0);
      ran.push_back(command);
      const std::string& text = output[command];
      return text.substr(0, capacity);
    };
  }
};

TEST(HostChecks, SmartCardServiceRunsWhenTheListingSaysSo) {
  const std::pair<std::string, bool> cases[] = {
      {"SERVICE_NAME: scardsvr\r\n        STATE              : 4  RUNNING\r\n", true},
      {"SERVICE_NAME: scardsvr\r\n        STATE              : 1  STOPPED\r\n", false},
      {"", false},  // no such program here: an empty capture
  };
  for (const auto& [listing, running] : cases) {
    ScriptedCommands commands;
    commands.output[host::kServiceQuery] = listing;
    EXPECT_EQ(host::CheckCommandOutput(commands.Capture(), host::kServiceQuery), running) << listing;
  }
}

TEST(HostChecks, FirewallOnInEveryListedCodePage) {
  ASSERT_EQ(host::FirewallOnTexts().size(), 9u);
  EXPECT_EQ(host::FirewallOnTexts()[0], "Operational mode                  = Enable");
  for (const std::string& text : host::FirewallOnTexts()) {
    ScriptedCommands commands;
    commands.output[host::kFirewallQuery] = "Firewall status:\r\n" + text + "\r\nException mode = Enable\r\n";
    EXPECT_TRUE(host::CheckCommandOutput(commands.Capture(), host::kFirewallQuery));
  }
  // Simplified Chinese listing, mode line with 26 blanks: 启用 (on) against 禁用 (off), in GBK.
  const std::string mode = "\xB2\xD9\xD7\xF7\xC4\xA3\xCA\xBD" + std::string(26, ' ') + "= ";
  const std::pair<std::string, bool> cases[] = {
      {mode + "\xC6\xF4\xD3\xC3", true},
      {mode + "\xBD\xFB\xD3\xC3", false},
      {"Operational mode                 = Enable", false},  // 17 blanks
      {"Operational mode                  = Disable", false},
  };
  for (const auto& [listing, on] : cases) {
    ScriptedCommands commands;
    commands.output[host::kFirewallQuery] = listing;
    EXPECT_EQ(host::CheckCommandOutput(commands.Capture(), host::kFirewallQuery), on);
  }
}

TEST(HostChecks, OtherCommandsRunAndCountAsTrue) {
  ScriptedCommands commands;
  EXPECT_TRUE(host::CheckCommandOutput(commands.Capture(), host::kServiceStart));
  EXPECT_EQ(commands.ran, std::vector<std::string>{host::kServiceStart});
}

TEST(HostChecks, UacIsOffOnlyWhenEnableLuaIsZero) {
  using Value = std::optional<std::vector<std::uint8_t>>;
  const std::pair<Value, bool> cases[] = {
      {std::vector<std::uint8_t>{0, 0, 0, 0}, true},
      {std::vector<std::uint8_t>{1, 0, 0, 0}, false},
      {std::nullopt, false},
      {std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}, false},  // larger than 4 bytes
  };
  for (const auto& [value, disabled] : cases) {
    std::string asked;
    auto read = [&](const std::string& key, const std::string& name) {
      asked = key + "|" + name;
      return value;
    };
    EXPECT_EQ(host::IsUacDisabled(read), disabled);
    EXPECT_EQ(asked, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System|EnableLUA");
  }
}

}  // namespace
