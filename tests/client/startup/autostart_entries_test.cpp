// The Run values kept as autostart entries: what a value's text starts here, how its
// Exec= line quotes it, and the entries written and removed with the values.
#include "vexakey/startup/autostart_entries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "startup_world.h"
#include "vexakey/startup/run_values.h"

namespace {

using vexakey::startup::LinuxCommand;
using startup_test::FileText;
using startup_test::ReadExec;
using startup_test::StartupWorld;

TEST(AutostartCommand, RunTextsBecomeProgramsOfThisSystem) {
  struct Case {
    std::string text;
    std::optional<LinuxCommand> expected;
  };
  const Case cases[] = {
      {"/opt/vexa key/VexaKey", LinuxCommand{"/opt/vexa key/VexaKey", {}}},
      {"/opt/vexakey\\AutoStart.exe -A", LinuxCommand{"/opt/vexakey/AutoStart", {"-A"}}},
      // ExitClient drops the quote a quoted program path leaves on the base directory;
      // the clean-up value keeps it.
      {"\"/opt/vexa key\\ipseclose.exe -c", LinuxCommand{"/opt/vexa key/ipseclose", {"-c"}}},
      {"/opt/vexakey\\AUTOSTART.EXE -A", LinuxCommand{"/opt/vexakey/AutoStart", {"-A"}}},
      {"/opt/Vexa.exe", LinuxCommand{"/opt/Vexa", {}}},
      {"VexaKey", std::nullopt},                      // no absolute path: nothing to start
      {".\\AutoStart.exe -A", std::nullopt},
      {"C:\\Program Files\\VexaKey\\VexaKey.exe", std::nullopt},
      {"/opt/a\nb/VexaKey", std::nullopt},            // a line break would end Exec=
      {"/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(vexakey::startup::LinuxCommandOf(c.text), c.expected) << c.text;
}

TEST(AutostartCommand, ExecQuotesEveryArgumentSoItReadsBackUnchanged) {
  const LinuxCommand commands[] = {
      {"/opt/vexakey/AutoStart", {"-A"}},
      {"/home/ann/VPN client/AutoStart", {"-A"}},
      {"/home/ann/$HOME `id` \"q\" 100%/ipseclose", {"-c"}},
      {"/home/ann/back\\slash/VexaKey", {}},
  };
  for (const LinuxCommand& command : commands) {
    const std::string value = vexakey::startup::ExecValue(command);
    std::vector<std::string> expected{command.program};
    expected.insert(expected.end(), command.arguments.begin(), command.arguments.end());
    EXPECT_EQ(ReadExec(value), expected) << value;
    EXPECT_EQ(value.front(), '"') << value;  // reserved characters never stand unquoted
  }
  EXPECT_EQ(vexakey::startup::ExecValue({"/a b/c$%", {"-A"}}), "\"/a b/c\\\\$%%\" \"-A\"");
}

// The two views refer to constants and literals that outlive the table, while text and exec own
// their strings because they are built from the temporary directory's path.
struct Entry {
  std::string_view run_value;
  std::string_view file;
  std::string text;
  std::string exec;
};

TEST(AutostartEntries, TheThreeValuesAreWrittenAndClearedInRegistryAndAutostartFolder) {
  StartupWorld world;
  const std::string base = (world.dir.path() / "base dir").string();
  const Entry entries[] = {
      {vexakey::startup::kUserStartValue, "vexakey-u.desktop", base + "/VexaKey", "\"" + base + "/VexaKey\""},
      {vexakey::startup::kAutoStartValue, "vexakey-autostart.desktop",
       base + std::string(vexakey::startup::kAutoStartCommand), "\"" + base + "/AutoStart\" \"-A\""},
      {vexakey::startup::kCloseValue, "vexakey-close.desktop", base + std::string(vexakey::startup::kIpsecCloseCommand),
       "\"" + base + "/ipseclose\" \"-c\""},
  };
  for (const Entry& entry : entries) vexakey::startup::WriteRunValue(entry.run_value, entry.text);
  for (const Entry& entry : entries) {
    EXPECT_EQ(vexakey::startup::ReadRunValue(entry.run_value), entry.text);
    const std::string desktop = FileText(world.Autostart() / entry.file);
    EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nType=Application\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nName=VexaKey"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nExec=" + entry.exec + "\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << desktop;
  }
  for (const Entry& entry : entries) {
    vexakey::startup::WriteRunValue(entry.run_value, "");
    EXPECT_EQ(vexakey::startup::ReadRunValue(entry.run_value), "");
    EXPECT_FALSE(std::filesystem::exists(world.Autostart() / entry.file)) << entry.file;
  }
  // Only the values' entries were ever there: no temporary file is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(world.Autostart()));
}

TEST(AutostartEntries, ASymbolicLinkInPlaceOfAnEntryIsReplacedNotWrittenThrough) {
  StartupWorld world;
  std::filesystem::create_directories(world.Autostart());
  const std::filesystem::path victim = world.dir.path() / "victim";
  std::ofstream(victim) << "keep me";
  const std::filesystem::path entry = world.Autostart() / "vexakey-u.desktop";
  std::filesystem::create_symlink(victim, entry);

  vexakey::startup::WriteRunValue(vexakey::startup::kUserStartValue, "/opt/vexakey/VexaKey");
  EXPECT_EQ(FileText(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(entry));
  EXPECT_NE(FileText(entry).find("Exec=\"/opt/vexakey/VexaKey\""), std::string::npos);

  std::filesystem::remove(entry);
  std::filesystem::create_symlink(victim, entry);
  vexakey::startup::WriteRunValue(vexakey::startup::kUserStartValue, "");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(entry)));
  EXPECT_EQ(FileText(victim), "keep me");
}

TEST(AutostartEntries, ATextThatStartsNothingHereLeavesNoOlderEntry) {
  StartupWorld world;
  vexakey::startup::WriteRunValue(vexakey::startup::kUserStartValue, "/opt/vexakey/VexaKey");
  ASSERT_TRUE(std::filesystem::exists(world.Autostart() / "vexakey-u.desktop"));
  EXPECT_FALSE(vexakey::startup::MirrorRunValue(vexakey::startup::kUserStartValue, "VexaKey"));
  EXPECT_FALSE(std::filesystem::exists(world.Autostart() / "vexakey-u.desktop"));
}

TEST(AutostartEntries, TheFolderFollowsXdgConfigHomeOnlyWhenItIsAbsolute) {
  const test_support::TempDir home;
  const test_support::ScopedEnv home_env("HOME", home.path().string());
  {
    const test_support::ScopedEnv config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(vexakey::startup::AutostartFolder(), std::filesystem::path("/somewhere/config/autostart"));
  }
  for (const char* config : {"", "relative/config"}) {
    const test_support::ScopedEnv config_env("XDG_CONFIG_HOME", config);
    EXPECT_EQ(vexakey::startup::AutostartFolder(), home.path() / ".config" / "autostart") << config;
  }
}

TEST(AutostartEntries, OtherRunValuesHaveNoEntry) {
  StartupWorld world;
  EXPECT_EQ(vexakey::startup::EntryFileName("SomethingElse"), std::nullopt);
  EXPECT_EQ(vexakey::startup::EntryFileName(vexakey::startup::kAdminStartValue), "vexakey-p.desktop");
  vexakey::startup::WriteRunValue("SomethingElse", "/opt/other/Program");
  EXPECT_FALSE(std::filesystem::exists(world.Autostart()));
}

}  // namespace
