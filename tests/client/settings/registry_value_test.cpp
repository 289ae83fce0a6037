// CRegistry over a registry store in a temporary directory.
#include <gtest/gtest.h>

#include "temp_dir.h"
#include "vexakey/settings/registry_value.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempDir;

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Members are built in declaration order, so dir must stay above env, whose initializer reads
// dir.path(). They are destroyed in reverse, so the variable's guard goes before the directory it
// names.
class RegistryValueTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv env{"VEXAKEY_REGISTRY_DIR", dir.path().string()};
};

TEST_F(RegistryValueTest, PathsSplitTheSameWithOrWithoutExtraBackslashes) {
  const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
      {std::string(kRun) + "\\VexaKey_U", {kRun, "VexaKey_U"}},
      {std::string("\\") + kRun + "\\\\VexaKey_U", {kRun, "VexaKey_U"}},
      {"\\\\Software\\Vexa\\VexaKey\\\\softkey", {"Software\\Vexa\\VexaKey", "softkey"}},
  };
  for (const auto& [path, expected] : cases) {
    vexakey::settings::CRegistry value(path, "");
    EXPECT_EQ(value.subkey(), expected.first) << path;
    EXPECT_EQ(value.value_name(), expected.second) << path;
  }
}

TEST_F(RegistryValueTest, MissingValueGivesTheDefaultAndIsReadAgainLater) {
  vexakey::settings::CRegistry value(std::string(kRun) + "\\VexaKey_U", "none");
  EXPECT_EQ(static_cast<std::string>(value), "none");
  EXPECT_FALSE(value.was_read());
  vexakey::settings::CRegistry writer(std::string(kRun) + "\\VexaKey_U", "");
  writer = "/opt/vexakey/VexaKey";
  EXPECT_EQ(static_cast<std::string>(value), "/opt/vexakey/VexaKey");  // read afresh: it was never read
  EXPECT_TRUE(value.was_read());
}

TEST_F(RegistryValueTest, AssignmentWritesOnlyChangesUnlessForced) {
  const std::string path = std::string(kRun) + "\\VexaKey_AUTOSTART";
  vexakey::settings::CRegistry cached(path, "");
  cached = "on";
  vexakey::settings::CRegistry other(path, "");
  other = "off";
  cached = "on";  // the same as its cache: nothing is written
  EXPECT_EQ(static_cast<std::string>(vexakey::settings::CRegistry(path, "")), "off");
  cached.Write();  // callers write explicitly afterwards
  EXPECT_EQ(static_cast<std::string>(vexakey::settings::CRegistry(path, "")), "on");

  vexakey::settings::CRegistry forced(path, "", /*force=*/true);
  vexakey::settings::CRegistry fresh(path, "");
  fresh = "off";
  EXPECT_EQ(static_cast<std::string>(forced), "off");  // force reads afresh
  forced = "off";                                       // and writes even the same text
  EXPECT_EQ(static_cast<std::string>(vexakey::settings::CRegistry(path, "")), "off");
}

TEST_F(RegistryValueTest, EmptyTextIsAValueNotADeletion) {
  const std::string path = std::string(kRun) + "\\VexaKey_Close";
  vexakey::settings::CRegistry value(path, "");
  value = "x";
  value = "";
  vexakey::settings::CRegistry again(path, "default");
  EXPECT_EQ(static_cast<std::string>(again), "");
  EXPECT_TRUE(again.was_read());
}

TEST_F(RegistryValueTest, MachineRootIsSeparate) {
  vexakey::settings::CRegistry machine("SOFTWARE\\Vexa\\VexaKey\\softkey\\flag", "", false,
                                       vexakey::platform::RegistryRoot::kLocalMachine);
  machine = "1";
  EXPECT_EQ(static_cast<std::string>(vexakey::settings::CRegistry("SOFTWARE\\Vexa\\VexaKey\\softkey\\flag", "user")),
            "user");
  EXPECT_EQ(static_cast<std::string>(vexakey::settings::CRegistry("SOFTWARE\\Vexa\\VexaKey\\softkey\\flag", "", false,
                                               vexakey::platform::RegistryRoot::kLocalMachine)),
            "1");
}

}  // namespace
