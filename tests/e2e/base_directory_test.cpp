// The built client started automatically in every way a session or a script starts it
// connects, and the clean-up entry it writes names ipseclose in its own folder: its base
// directory is where its file is, not where it was started or what its command line says.
// Installed in a folder named like the switches, it starts by hand all the same.
#include <QProcess>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "file_facts.h"
#include "spawned_program.h"
#include "token_holder.h"
#include "virtual_screen.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/host/host_state.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/startup/autostart_entries.h"
#include "vexakey/startup/run_values.h"

namespace e2e {
namespace {

constexpr int kConnectMs = 60000;
constexpr int kShowMs = 30000;
constexpr const char* kWindowTitle = "VexaKEY Security";

std::string CloseEntry() {
  const std::optional<std::string> name = vexakey::startup::EntryFileName(vexakey::startup::kCloseValue);
  std::ifstream in(vexakey::startup::AutostartFolder() / name.value_or(""), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(EndToEndTest, TheCleanUpEntryNamesTheProgramsOwnFolderHoweverItWasStarted) {
  if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
  const std::filesystem::path home = dir.path() / "home";  // where an autostart entry starts programs
  const std::filesystem::path bin = dir.path() / "bin";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(base / "VexaKey", home / "vexakey");
  std::filesystem::create_symlink(base / "VexaKey", bin / "VexaKey");
  const test_support::ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
  struct Case {
    const char* how;
    std::string program;
    std::filesystem::path working_dir;
    bool path_lookup;
  };
  const Case cases[] = {
      {"by a relative path", "./VexaKey", base, false},
      {"by a relative path from another folder", "../base/VexaKey", home, false},
      {"through a link in another folder", (home / "vexakey").string(), home, false},
      {"by a PATH lookup that finds a link", "VexaKey", home, true},
  };
  const std::filesystem::path log = client_environment.user_folders.LogFile();
  for (const Case& c : cases) {
    vexakey::startup::WriteRunValue(vexakey::startup::kCloseValue, "");
    std::filesystem::remove(log);
    test_support::SpawnedProgram program(
        {c.program, "-A", std::string("-P:") + kUserPin},
        {.output_dir = dir.path(), .working_dir = c.working_dir, .path_lookup = c.path_lookup, .descriptor_3 = -1});
    ASSERT_TRUE(program.started()) << c.how;
    const bool connected = WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; },
                                     kConnectMs);
    EXPECT_TRUE(connected) << c.how << ": " << ClientLog() << program.Err();
    EXPECT_EQ(vexakey::startup::ReadRunValue(vexakey::startup::kCloseValue), base.string() + "\\ipseclose.exe -c")
        << c.how;
    const std::string entry = CloseEntry();
    EXPECT_NE(entry.find("Exec=\"" + (base / "ipseclose").string() + "\" \"-c\"\n"), std::string::npos)
        << c.how << ": " << entry;
  }
}

// The base directory inside a folder whose name holds "-A" and "-P:": in the program's
// path, which is the first word of its command line.
class SwitchLikeFolderTest : public EndToEndTest {
 protected:
  SwitchLikeFolderTest() {
    base = dir.path() / "my-Apps-P:1234" / "base";
    std::filesystem::create_directories(base.parent_path());
  }
};

TEST_F(SwitchLikeFolderTest, TheClientStartsByHandOnThePinPageWithoutTouchingTheKey) {
  if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
  VirtualScreen screen;
  ASSERT_TRUE(screen.StartWindowManager()) << "openbox did not take the screen";
  const std::vector<std::uint8_t> key_before = tokens.ImageBytes("alice");
  QProcess client;
  StartProgram(client, "VexaKey", {}, screen.ProgramEnvironment());
  ASSERT_TRUE(client.waitForStarted());

  // An automatic start would have logged in, with the PIN "1234/base/VexaKey" or the
  // factory one, before its window could show, and kept the window from view.
  std::string window;
  const bool shown = WaitUntil([&] { return !(window = screen.Window(kWindowTitle, true)).empty(); }, kShowMs);
  EXPECT_TRUE(shown) << client.readAllStandardError().toStdString();
  EXPECT_EQ(tokens.ImageBytes("alice"), key_before) << "a login was tried: the key's PIN lost a try";
  EXPECT_EQ(Requests("start"), 0) << router->LogText();
  const std::string visible_command_line =
      test_support::FileText("/proc/" + std::to_string(client.processId()) + "/cmdline");
  EXPECT_EQ(visible_command_line, (base / "VexaKey").string() + '\0') << "no PIN was taken out of the program's path";

  // The window waits on its PIN page: the key's PIN typed there logs in, and Enter connects.
  const bool typed = shown && WaitUntil([&] { return screen.ActiveWindow() == window; }, kShowMs) &&
                     screen.Type(kUserPin) && screen.Press("Return") && screen.Press("Return");
  const bool connected =
      typed && WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  client.kill();
  client.waitForFinished();
  EXPECT_TRUE(typed) << "the window did not take the keyboard";
  EXPECT_TRUE(connected) << ClientLog() << router->LogText() << client.readAllStandardError().toStdString();
}


// What a user types while the login waits for the key (here: another program holds it in a
// transaction) reaches the window once the login is over: the PIN, Enter, and Enter again
// on the connection page connect.
TEST_F(EndToEndTest, KeysTypedWhileTheLoginWaitsForTheKeyReachThePageTheLoginLeadsTo) {
  if (!HasNetwork()) GTEST_SKIP() << "this machine has no adapter with an address: the client would not log in";
  VirtualScreen screen;
  ASSERT_TRUE(screen.StartWindowManager()) << "openbox did not take the screen";
  QProcess client;
  StartProgram(client, "VexaKey", {}, screen.ProgramEnvironment());
  ASSERT_TRUE(client.waitForStarted());
  std::string window;
  ASSERT_TRUE(WaitUntil([&] { return !(window = screen.Window(kWindowTitle, true)).empty(); }, kShowMs));
  ASSERT_TRUE(WaitUntil([&] { return screen.ActiveWindow() == window; }, kShowMs));

  transport_test::TokenHolder holder(tokens.ReaderName(0));
  ASSERT_EQ(holder.ReadLine(std::chrono::seconds(5)), "held");
  const bool typed = screen.Type(kUserPin) && screen.Press("Return") && screen.Press("Return");
  holder.Release();  // the login, waiting for the key, goes on
  const bool connected =
      typed && WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; }, kConnectMs);
  client.kill();
  client.waitForFinished();
  EXPECT_TRUE(typed);
  EXPECT_TRUE(connected) << ClientLog() << router->LogText() << client.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace e2e
