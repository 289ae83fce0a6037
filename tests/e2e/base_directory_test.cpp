// The built client started automatically in every way a session or a script starts it
// connects, and the clean-up entry it writes names ipseclose in its own folder: its base
// directory is where its file is, not where it was started or what its command line says.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adapter_list.h"
#include "client/startup/autostart_entries.h"
#include "client/startup/run_values.h"
#include "e2e_fixture.h"
#include "host_state.h"
#include "platform/adapters.h"
#include "spawned_program.h"

namespace e2e {
namespace {

constexpr int kConnectMs = 60000;

std::string CloseEntry() {
  const std::optional<std::string> name = client::autostart::EntryFileName(client::kCloseValue);
  std::ifstream in(client::autostart::AutostartFolder() / name.value_or(""), std::ios::binary);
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
  const std::filesystem::path log = base / "tools" / "Vexakey.txt";
  for (const Case& c : cases) {
    client::WriteRunValue(client::kCloseValue, "");
    std::filesystem::remove(log);
    test_support::SpawnedProgram program(
        {c.program, "-A", std::string("-P:") + kUserPin},
        {.output_dir = dir.path(), .working_dir = c.working_dir, .path_lookup = c.path_lookup, .descriptor_3 = -1});
    ASSERT_TRUE(program.started()) << c.how;
    const bool connected = WaitUntil([&] { return ClientLog().find("VPN connection OK.") != std::string::npos; },
                                     kConnectMs);
    EXPECT_TRUE(connected) << c.how << ": " << ClientLog() << program.Err();
    EXPECT_EQ(client::ReadRunValue(client::kCloseValue), base.string() + "\\ipseclose.exe -c") << c.how;
    const std::string entry = CloseEntry();
    EXPECT_NE(entry.find("Exec=\"" + (base / "ipseclose").string() + "\" \"-c\"\n"), std::string::npos)
        << c.how << ": " << entry;
  }
}

}  // namespace
}  // namespace e2e
