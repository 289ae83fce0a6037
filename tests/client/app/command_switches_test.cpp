// The command-line switches and the start-up path they choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/command_switches.h"
#include "client/app/vpn_client_app.h"

namespace {

using client::ComSwitch;
using client::StartupPath;

TEST(CommandSwitches, AutoStartAndPin) {
  struct Case {
    const char* line;
    bool auto_start;
    const char* pin;
  };
  const Case cases[] = {
      {"/opt/vexakey/VexaKey", false, ""},
      {"/opt/vexakey/VexaKey -A", true, ""},
      {"/opt/vexakey/VexaKey -A -P:", true, ""},
      {"/opt/vexakey/VexaKey -A -P:1234", true, "1234"},
      {"/opt/vexakey/VexaKey -A -P:12345678901234567890123", true, "1234567890123456789"},  // cut to 19
      {"/opt/vexakey/VexaKey -A -P:12 34 -P:56", true, "12 34 -P:56"},  // up to the end of the line
      {"/home/x/my-Apps/VexaKey", true, ""},   // "-A" in the program path counts
      {"/opt/vexakey/VexaKey -a", false, ""},  // case-sensitive
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client::IsAutoStart(c.line), c.auto_start) << c.line;
    EXPECT_EQ(client::AutoStartPin(c.line), c.pin) << c.line;
  }
}

TEST(CommandSwitches, ThePinIsTakenOutOfTheProgramsOwnArguments) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> hidden;
  };
  const Case cases[] = {
      {{"/opt/vexakey/VexaKey", "-A"}, {"/opt/vexakey/VexaKey", "-A"}},
      {{"/opt/vexakey/VexaKey", "-A", "-P:1234"}, {"/opt/vexakey/VexaKey", "-A", "-P:****"}},
      {{"VexaKey", "x-P:12", "34", "-A"}, {"VexaKey", "x-P:**", "**", "**"}},  // the PIN runs to the line's end
      {{"VexaKey", "-P:", "1234"}, {"VexaKey", "-P:", "****"}},
      {{"VexaKey", "-P:12345678901234567890123"}, {"VexaKey", "-P:*******************0123"}},  // 19 taken
      {{"VexaKey", "-P:1234567890123456", "78", "9"}, {"VexaKey", "-P:****************", "**", "9"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = c.arguments;
    std::vector<char*> argv;
    for (std::string& argument : storage) argv.push_back(argument.data());
    const std::string pin = client::AutoStartPin(client::JoinCommandLine(c.arguments));
    EXPECT_EQ(client::TakeAutoStartPin(argv), pin) << client::JoinCommandLine(c.arguments);
    std::vector<std::string> after(argv.begin(), argv.end());
    EXPECT_EQ(after, c.hidden) << client::JoinCommandLine(c.arguments);
    const std::string hidden_pin = client::AutoStartPin(client::JoinCommandLine(after));
    EXPECT_EQ(hidden_pin.find_first_not_of("* "), std::string::npos) << pin;
    EXPECT_EQ(hidden_pin.size(), pin.size());
  }
}

TEST(CommandSwitches, ComServerSwitchesAndStartupPath) {
  struct Case {
    const char* line;
    ComSwitch which;
    StartupPath path;
  };
  const Case cases[] = {
      {"/opt/vexakey/VexaKey", ComSwitch::kNone, StartupPath::kDialog},
      {"/opt/vexakey/VexaKey -RegServer", ComSwitch::kRegServer, StartupPath::kExitAtOnce},
      {"/opt/vexakey/VexaKey /regserver", ComSwitch::kRegServer, StartupPath::kExitAtOnce},
      {"/opt/vexakey/VexaKey -UNREGSERVER", ComSwitch::kUnregServer, StartupPath::kExitAtOnce},
      {"/opt/vexakey/VexaKey RegServer", ComSwitch::kNone, StartupPath::kDialog},  // no '-' or '/'
      {"/opt/vexakey/VexaKey -RegServers", ComSwitch::kNone, StartupPath::kDialog},
      {"/opt/vexakey/VexaKey -Embedding", ComSwitch::kEmbedding, StartupPath::kNoWindow},
      {"/opt/vexakey/VexaKey /automation", ComSwitch::kAutomation, StartupPath::kNoWindow},
      {"/opt/vexakey/VexaKey -Embedding -RegServer", ComSwitch::kRegServer, StartupPath::kExitAtOnce},
      {"/opt/RegServer/VexaKey", ComSwitch::kRegServer, StartupPath::kExitAtOnce},  // any '/' starts a token
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client::FindComSwitch(c.line), c.which) << c.line;
    EXPECT_EQ(client::StartupPathFor(false, c.line), c.path) << c.line;
    EXPECT_EQ(client::StartupPathFor(true, c.line), StartupPath::kSecondInstance) << c.line;
  }
}

TEST(CommandSwitches, CommandLine) {
  EXPECT_EQ(client::JoinCommandLine({"/opt/vexakey/VexaKey", "-A", "-P:1234"}), "/opt/vexakey/VexaKey -A -P:1234");
  EXPECT_EQ(client::JoinCommandLine({"/opt/vexa key/VexaKey", "-A"}), "\"/opt/vexa key/VexaKey\" -A");
}

// Once the PIN left the arguments, the line the client keeps still asks for an automatic
// start exactly when the line as given did, also when only the PIN's characters held "-A".
TEST(CommandSwitches, TheKeptLineStaysAutomatic) {
  const std::vector<std::vector<std::string>> given = {
      {"VexaKey"}, {"VexaKey", "-A"}, {"VexaKey", "-A", "-P:1234"}, {"VexaKey", "-P:12", "-A"},
      {"/home/x/my-Apps/VexaKey", "-P:1234"}, {"VexaKey", "-P:1234"}};
  for (std::vector<std::string> arguments : given) {
    const std::string line = client::JoinCommandLine(arguments);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    const bool automatic = client::IsAutoStart(argv);
    EXPECT_EQ(automatic, client::IsAutoStart(line)) << line;
    client::TakeAutoStartPin(argv);
    const std::string kept = client::KeptCommandLine(arguments, automatic);
    EXPECT_EQ(client::IsAutoStart(kept), automatic) << line << " kept as " << kept;
    EXPECT_EQ(kept.find("1234"), std::string::npos) << kept;
  }
}

}  // namespace
