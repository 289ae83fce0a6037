// The policy of a Windows XP system applied for real on this one: the OS class comes
// from the OS version query (VEXAKEY_WINDOWS_VERSION=5.1), the tool file is written out
// of the program's resources and started by the system launcher, and the recorder in
// it reports every call beside itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "ipsec_expected_commands.h"
#include "temp_dir.h"
#include "vexakey/platform/command_line.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"

namespace {

using namespace vexakey::tunnel;

class QuietDialog final : public IpsecDialogRequests {
 public:
  void CloseRunValue(int) override {}
  void StopTimers() override {}
  void EndOfCall() override {}
};

std::string Unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char escaped = field[++i];
    text += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped;
  }
  return text;
}

// The recorder's lines, each split back into the arguments of its run.
std::vector<std::vector<std::string>> RecordedCalls(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::vector<std::string>> calls;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> arguments;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t')) arguments.push_back(Unescape(field));
    calls.push_back(arguments);
  }
  return calls;
}

// A started program is waited for at most its pause: give a slow one a bounded time.
std::vector<std::vector<std::string>> AwaitCalls(const std::filesystem::path& file, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::vector<std::string>> calls = RecordedCalls(file);
  while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    calls = RecordedCalls(file);
  }
  return calls;
}

// What the recorder is expected to see of the commands: their arguments, the key hidden.
std::vector<std::vector<std::string>> ExpectedCalls(const std::vector<std::string>& commands) {
  std::vector<std::vector<std::string>> calls;
  for (const std::string& command : commands) {
    std::vector<std::string> arguments = vexakey::platform::SplitCommandLine(command);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (arguments[i - 1] == "-a" && arguments[i].starts_with("P:")) {
        arguments[i] = "P:[" + std::to_string(arguments[i].size() - 2) + " bytes hidden]";
      }
    }
    calls.push_back(arguments);
  }
  return calls;
}

TEST(IpsecRealRun, AnXpSystemRunsTheToolFromTheResourcesAndRemovesItAfter) {
  const test_support::ScopedEnv windows("VEXAKEY_WINDOWS_VERSION", "5.1");
  // Long enough for a sanitizer build of the recorder to end within each command's
  // pause, which then ends early: the calls come in order.
  const test_support::ScopedEnv scale("VEXAKEY_TIME_SCALE", "2");
  const std::string os_class(OsClassOf(CurrentOsVersion()));
  ASSERT_EQ(os_class, "xp");

  const test_support::TempDir dir;
  QuietDialog dialog;
  IpsecHost host{.launcher = vexakey::platform::SystemLauncher(), .working_dir = dir.path(), .dialog = dialog};
  TunnelParameters tunnel = ipsec_test::Tunnel();
  const std::filesystem::path calls_file = dir.path() / "ipsec-tool-calls.txt";

  ASSERT_TRUE(ApplyIpsecPolicy(IPSEC_APPLY, os_class, tunnel, host));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "SetIPSec.exe"));
  EXPECT_EQ(AwaitCalls(calls_file, 7), ExpectedCalls(ipsec_test::kSetIpsecInstall));

  ASSERT_TRUE(ApplyIpsecPolicy(IPSEC_REMOVE, os_class, tunnel, host));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "SetIPSec.exe"));
  std::vector<std::vector<std::string>> all = ExpectedCalls(ipsec_test::kSetIpsecInstall);
  for (auto& call : ExpectedCalls(ipsec_test::kSetIpsecRemove)) all.push_back(call);
  EXPECT_EQ(AwaitCalls(calls_file, 9), all);

  std::ifstream in(calls_file, std::ios::binary);
  const std::string recorded{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(recorded.find(ipsec_test::kPsk), std::string::npos);
  struct stat status {};
  ASSERT_EQ(::stat(calls_file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

}  // namespace
