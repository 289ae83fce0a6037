// The display the client's window is on goes away (an X server that dies, a remote
// session cut): the client ends, and what it set up for the tunnel goes with it.
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>

#include "e2e_fixture.h"
#include "file_facts.h"
#include "temp_dir.h"
#include "virtual_screen.h"

namespace e2e {
namespace {

constexpr int kStartMs = 30000;

TEST_F(EndToEndTest, ALostDisplayEndsTheClientAndTheIpsecPolicyIsRemoved) {
  VirtualScreen screen;
  ASSERT_FALSE(screen.display().empty()) << "Xvfb did not start";
  // The Windows XP class: its policy tool here records what it is asked to do.
  test_support::TempDir work;
  QProcess client;
  QProcessEnvironment env = screen.ProgramEnvironment();
  env.insert("VEXAKEY_WINDOWS_VERSION", "5.1");
  client.setProcessEnvironment(env);
  client.setWorkingDirectory(QString::fromStdString(work.path().string()));
  client.start(QString::fromStdString((base / "VexaKey").string()), {});
  ASSERT_TRUE(client.waitForStarted());
  const bool shown = WaitUntil([&] { return screen.Shows("VexaKEY Security"); }, kStartMs);
  screen.Stop();
  const bool ended = client.waitForFinished(kStartMs);
  if (!ended) client.kill();
  ASSERT_TRUE(shown) << client.readAllStandardError().toStdString();
  ASSERT_TRUE(ended);
  const std::string calls = test_support::FileText(work.path() / "ipsec-tool-calls.txt");
  EXPECT_NE(calls.find("To_Router\t-y"), std::string::npos) << calls;
  EXPECT_NE(calls.find("To_Router\t-o"), std::string::npos) << calls;
  EXPECT_FALSE(std::filesystem::exists(work.path() / "SetIPSec.exe"));
}

}  // namespace
}  // namespace e2e
