// The command-line switches and the start-up path they choose. A switch is a whole
// argument after the program's path: the path, whatever its folders are named, and other
// arguments that hold a switch's characters never count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_text.h"
#include "program_arguments.h"
#include "vpn_client_app.h"
#include "vexakey/app/command_switches.h"
#include "vexakey/app/edition.h"

namespace {

using vexakey::app::ComSwitch;
using vexakey::app::StartupPath;
using client_test::ProgramArguments;
using Strings = std::vector<std::string>;

TEST(CommandSwitches, AutoStartAndThePinAreWholeArguments) {
  struct Case {
    Strings arguments;
    bool auto_start;
    bool pin_switch;
    std::string pin;
    Strings hidden;  // what the process list shows once the PIN is taken
  };
  const std::string switch_like = "/home/x/my-Apps-P:1234/VexaKey";  // a folder named like both switches
  const Case cases[] = {
      {{"/opt/vexakey/VexaKey"}, false, false, "", {"/opt/vexakey/VexaKey"}},
      {{"/opt/vexakey/VexaKey", "-A"}, true, false, "", {"/opt/vexakey/VexaKey", "-A"}},
      {{"/home/x/my-Apps/VexaKey"}, false, false, "", {"/home/x/my-Apps/VexaKey"}},
      {{"/home/x/keys-P:1234/VexaKey"}, false, false, "", {"/home/x/keys-P:1234/VexaKey"}},
      {{switch_like}, false, false, "", {switch_like}},
      {{switch_like, "-A"}, true, false, "", {switch_like, "-A"}},
      {{switch_like, "-A", "-P:1234"}, true, true, "1234", {switch_like, "-A", "-P:****"}},
      {{"VexaKey", "x-A"}, false, false, "", {"VexaKey", "x-A"}},
      {{"VexaKey", "-Afoo"}, false, false, "", {"VexaKey", "-Afoo"}},
      {{"VexaKey", "-a"}, false, false, "", {"VexaKey", "-a"}},  // case-sensitive
      {{"VexaKey", "-A", "x-P:1234"}, true, false, "", {"VexaKey", "-A", "x-P:1234"}},
      {{"VexaKey", "-A", "-p:1234"}, true, false, "", {"VexaKey", "-A", "-p:1234"}},
      {{"VexaKey", "-A", "-P:"}, true, true, "", {"VexaKey", "-A", "-P:"}},
      {{"VexaKey", "-A", "-P:1234"}, true, true, "1234", {"VexaKey", "-A", "-P:****"}},
      {{"VexaKey", "-P:1234", "-A"}, true, true, "1234 -A", {"VexaKey", "-P:****", "**"}},  // up to the line's end
      {{"VexaKey", "-A", "-P:12345678901234567890123"}, true, true, "1234567890123456789",  // cut to 19
       {"VexaKey", "-A", "-P:*******************0123"}},
      {{"VexaKey", "-A", "-P:12", "34", "-P:56"}, true, true, "12 34 -P:56", {"VexaKey", "-A", "-P:**", "**", "*****"}},
      {{"VexaKey", "-P:", "1234"}, false, true, " 1234", {"VexaKey", "-P:", "****"}},
      {{"VexaKey", "-P:1234567890123456", "78", "9"}, false, true, "1234567890123456 78",
       {"VexaKey", "-P:****************", "**", "9"}},
      {{"VexaKey", "x-P:12", "-P:34"}, false, true, "34", {"VexaKey", "x-P:12", "-P:**"}},  // the first switch
      {{"-A"}, false, false, "", {"-A"}},  // the program's own name is no switch
      {{"-P:1234"}, false, false, "", {"-P:1234"}},
  };
  for (const Case& c : cases) {
    const std::string line = testing::PrintToString(c.arguments);
    ProgramArguments arguments(c.arguments);
    EXPECT_EQ(vexakey::app::IsAutoStart(arguments.argv()), c.auto_start) << line;
    EXPECT_EQ(vexakey::app::HasPinSwitch(arguments.argv()), c.pin_switch) << line;
    EXPECT_EQ(vexakey::app::TakeAutoStartPin(arguments.argv()), c.pin) << line;
    EXPECT_EQ(arguments.Now(), c.hidden) << line;
  }
}

TEST(CommandSwitches, ComServerSwitchesAndStartupPath) {
  struct Case {
    Strings arguments;
    ComSwitch which;
    StartupPath path;
  };
  const Case cases[] = {
      {{"/opt/vexakey/VexaKey"}, ComSwitch::kNone, StartupPath::kDialog},
      {{"/opt/vexakey/VexaKey", "-RegServer"}, ComSwitch::kRegServer, StartupPath::kExitAtOnce},
      {{"/opt/vexakey/VexaKey", "/regserver"}, ComSwitch::kRegServer, StartupPath::kExitAtOnce},
      {{"/opt/vexakey/VexaKey", "-UNREGSERVER"}, ComSwitch::kUnregServer, StartupPath::kExitAtOnce},
      {{"/opt/vexakey/VexaKey", "RegServer"}, ComSwitch::kNone, StartupPath::kDialog},  // no '-' or '/'
      {{"/opt/vexakey/VexaKey", "-RegServers"}, ComSwitch::kNone, StartupPath::kDialog},
      {{"/opt/vexakey/VexaKey", "-Embedding"}, ComSwitch::kEmbedding, StartupPath::kNoWindow},
      {{"/opt/vexakey/VexaKey", "/automation"}, ComSwitch::kAutomation, StartupPath::kNoWindow},
      {{"/opt/vexakey/VexaKey", "-Embedding", "-RegServer"}, ComSwitch::kRegServer, StartupPath::kExitAtOnce},
      {{"/opt/vexakey/VexaKey", "x/Embedding"}, ComSwitch::kEmbedding, StartupPath::kNoWindow},  // any '/' starts one
      // The program's path is no argument: its folders follow '/' whatever they are named.
      {{"/opt/RegServer/VexaKey"}, ComSwitch::kNone, StartupPath::kDialog},
      {{"/opt/Embedding/VexaKey", "-A"}, ComSwitch::kNone, StartupPath::kDialog},
  };
  for (const Case& c : cases) {
    const std::string line = testing::PrintToString(c.arguments);
    ProgramArguments arguments(c.arguments);
    EXPECT_EQ(vexakey::app::FindComSwitch(arguments.argv()), c.which) << line;
    EXPECT_EQ(vexakey::app::StartupPathFor(false, arguments.argv()), c.path) << line;
    EXPECT_EQ(vexakey::app::StartupPathFor(true, arguments.argv()), StartupPath::kSecondInstance) << line;
  }
}

TEST(CommandSwitches, CommandLine) {
  EXPECT_EQ(vexakey::app::JoinCommandLine({"/opt/vexakey/VexaKey", "-A", "-P:1234"}),
            "/opt/vexakey/VexaKey -A -P:1234");
  EXPECT_EQ(vexakey::app::JoinCommandLine({"/opt/vexa key/VexaKey", "-A"}), "\"/opt/vexa key/VexaKey\" -A");
}

// Only "--help" alone asks for the help text: beside other arguments, and in any other
// spelling, it is left to the start as it is.
TEST(CommandSwitches, HelpIsTheOneArgument) {
  struct Case {
    Strings arguments;
    bool help;
  };
  const Case cases[] = {
      {{"/usr/lib/vexakey/VexaKey", "--help"}, true},
      {{"vexakey", "--help", "-A"}, false},
      {{"vexakey", "-A", "--help"}, false},
      {{"vexakey", "-help"}, false},
      {{"vexakey", "--HELP"}, false},
      {{"vexakey", "--help=1"}, false},
      {{"/opt/--help/VexaKey"}, false},
      {{"vexakey"}, false},
  };
  for (const Case& c : cases) {
    ProgramArguments arguments(c.arguments);
    EXPECT_EQ(vexakey::app::AsksForHelp(arguments.argv()), c.help) << testing::PrintToString(c.arguments);
  }
}

// Each edition's text names its own command and what it takes: the automatic start is
// the user edition's.
TEST(CommandSwitches, EachEditionHasItsOwnHelp) {
  const std::string user(vexakey::app::HelpText(vexakey::app::kUserEdition.administrator));
  const std::string admin(vexakey::app::HelpText(vexakey::app::kAdminEdition.administrator));
  EXPECT_TRUE(user.starts_with("usage: vexakey [-A [--pin-fd N | -P:<pin>]]\n")) << user;
  EXPECT_TRUE(admin.starts_with("usage: vexakey-admin\n")) << admin;
  EXPECT_NE(user.find("--pin-fd N"), std::string::npos);
  EXPECT_EQ(admin.find("--pin-fd"), std::string::npos) << admin;
  // The administrator edition writes no log: only the user edition's text names one.
  EXPECT_NE(user.find("Vexakey.txt"), std::string::npos);
  EXPECT_EQ(admin.find("Vexakey.txt"), std::string::npos) << admin;
  EXPECT_TRUE(user.ends_with("\n"));
  EXPECT_TRUE(admin.ends_with("\n"));
}

}  // namespace
