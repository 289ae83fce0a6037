// The hive files: where they are, who may read them, damage, and writers in parallel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "registry_fixture.h"

namespace {

using vexakey::platform::kErrorFileNotFound;
using vexakey::platform::kErrorSuccess;
using vexakey::platform::kRegDword;
using vexakey::platform::kRegSz;
using vexakey::platform::RegistryAccess;
using vexakey::platform::RegistryKey;
using vexakey::platform::RegistryRoot;
using registry_test::Bytes;
using registry_test::RegistryTest;
using registry_test::SzBytes;

// Drives registry stores against real hive files and checks what they leave on disk. Most tests
// use the fixture's temporary directory, damage or inspect the hive through the small helpers
// below, and then make ordinary store calls, because a store has to notice a changed file by
// itself. Log lines from stores made by NewStore gather in the shared log_, so an exact count
// there shows how often damage was reported. The RegistryLocation tests need no fixture: they set
// environment variables and compare the resulting paths.
constexpr auto kUser = RegistryRoot::kCurrentUser;
constexpr const char* kVexaKey = "SOFTWARE\\Vexa\\VexaKey";

// A file that cannot be opened gives an empty string, so a missing hive shows up as a failed
// comparison in the caller and not as an error here.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream replaces the old content and is closed at the end of the statement, so the
// bytes are in the file before the next store call reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The mask drops the file type and keeps the permission bits, so a regular file's 0100600 comes
// back as 0600. If stat fails, the zeroed struct makes the result 0.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Directory order is unspecified, so callers either expect a single match or sort what they get.
// The paths are collected first, which lets a caller remove the files while looping over the
// result.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(prefix)) files.push_back(entry.path());
  }
  return files;
}

TEST_F(RegistryTest, MakesPrivateFilesInAPrivateDirectoryAndLeavesNoTemporaries) {
  const std::filesystem::path config = dir_.path() / "config" / "vexakey";
  const test_support::ScopedEnv elsewhere("VEXAKEY_REGISTRY_DIR", config.string());
  // The fixture built store_ while the variable still named dir_, and Set writes through store_,
  // so it has to be replaced after the variable changes.
  store_ = NewStore();
  Set(kUser, kVexaKey, "AutoConnectPin", vexakey::platform::kRegBinary, {1, 2, 3});
  // Neither this directory nor its parent existed before Set, so the mode seen here is the one the
  // store gave it when writing.
  EXPECT_EQ(ModeOf(config), 0700u);
  EXPECT_EQ(ModeOf(config / "hkcu.reg"), 0600u);
  const std::string text = FileText(config / "hkcu.reg");
  EXPECT_TRUE(text.starts_with("vexakey-hive 1\n"));
  EXPECT_TRUE(text.ends_with("\nend\n"));
  // Only the hive and its writers' lock: no temporary file of the write is left over.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(config)) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
}

TEST_F(RegistryTest, ADamagedHiveIsKeptAsideLoggedAndReadAsEmpty) {
  std::string valid;
  {
    // Gives the cases below a well-formed hive to spoil, one that really holds the key they look
    // up.
    Set(kUser, kVexaKey, "Kept", kRegDword, {1, 0, 0, 0});
    valid = FileText(HivePath());
  }
  // Cutting four characters takes off exactly the closing "end\n", so the lines that remain are
  // well formed and just the missing end betrays the loss. The too large text has a good first
  // line and exceeds kMaxHiveFileBytes by the 15 bytes of that line.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"garbage", "this is not a hive\n"},
      {"cut short", valid.substr(0, valid.size() - 4)},
      {"junk after the end", valid + "key \"x\"\n"},
      {"zero bytes", std::string(4096, '\0')},
      {"too large", "vexakey-hive 1\n" + std::string(vexakey::platform::kMaxHiveFileBytes, '#')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Files set aside by earlier cases would spoil the count of one below.
    for (const auto& old : FilesStartingWith(dir_.path(), "hkcu.reg.damaged-")) std::filesystem::remove(old);
    WriteFile(HivePath(), c.text);
    log_.clear();

    RegistryKey key;
    // Damage is reported to the caller as a missing key, not as an I/O error. This holds even for
    // the cut short text, which still lists the key: nothing is salvaged from a damaged hive.
    EXPECT_EQ(store_.OpenKey(kUser, kVexaKey, RegistryAccess::kRead, &key), kErrorFileNotFound);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("damaged"), std::string::npos) << log_[0];
    EXPECT_NE(log_[0].find(HivePath().string()), std::string::npos) << log_[0];

    const auto aside = FilesStartingWith(dir_.path(), "hkcu.reg.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    // The copy set aside must match byte for byte, so that its content can still be recovered by
    // hand.
    EXPECT_EQ(FileText(aside[0]), c.text);
    EXPECT_FALSE(std::filesystem::exists(HivePath()));

    // Set aside once: later reads find no file and say nothing more.
    EXPECT_EQ(store_.OpenKey(kUser, kVexaKey, RegistryAccess::kRead, &key), kErrorFileNotFound);
    EXPECT_EQ(log_.size(), 1u);
  }
}

TEST_F(RegistryTest, AWriteOverADamagedHiveKeepsItAsideAndStartsAfresh) {
  WriteFile(HivePath(), "vexakey-hive 1\nkey \"x\"\nsz \"pin\" \"secret-PIN-1234\"\n");  // no end line
  Set(kUser, kVexaKey, "New", kRegDword, {5, 0, 0, 0});
  // Set makes two store calls, CreateKey and SetValue. One log line means the first call dealt
  // with the damage and the second already found a good hive.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].find("secret-PIN-1234"), std::string::npos) << "the log must not show hive contents";
  EXPECT_EQ(FilesStartingWith(dir_.path(), "hkcu.reg.damaged-").size(), 1u);

  std::uint32_t type = 0;
  Bytes data;
  EXPECT_EQ(Get(store_, kUser, kVexaKey, "New", &type, &data), kErrorSuccess);
  RegistryKey old_key;
  // Key "x" was readable in the damaged text, yet it must not be carried over into the new hive.
  EXPECT_EQ(store_.OpenKey(kUser, "x", RegistryAccess::kRead, &old_key), kErrorFileNotFound);
}

// Both files are normally set aside within the same second, so a name built from a time in whole
// seconds would be the same twice, and the second file would replace the first.
TEST_F(RegistryTest, DamageTwiceInOneSecondKeepsBothFiles) {
  RegistryKey key;
  WriteFile(HivePath(), "first damage\n");
  store_.OpenKey(kUser, kVexaKey, RegistryAccess::kRead, &key);
  WriteFile(HivePath(), "second damage\n");
  store_.OpenKey(kUser, kVexaKey, RegistryAccess::kRead, &key);
  std::vector<std::string> texts;
  for (const auto& file : FilesStartingWith(dir_.path(), "hkcu.reg.damaged-")) texts.push_back(FileText(file));
  // Sorted because the directory may list the two files in either order.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"first damage\n", "second damage\n"}));
}

// Four processes add 25 values each to one key. A store that read the hive, changed it and wrote
// it back without excluding the others would overwrite their additions, and the final count would
// fall below 100.
TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNoValue) {
  constexpr int kProcesses = 4;
  constexpr int kValuesEach = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit status alone and leaves by _exit, so it runs neither the
    // rest of the test nor the fixture's teardown on the directory it shares with its parent.
    if (pid == 0) {
      // The child's log_ is a copy that the parent never sees, so its log lines are dropped.
      vexakey::platform::RegistryStore store([](const std::string&) {});
      RegistryKey key;
      bool ok = store.CreateKey(kUser, kVexaKey, RegistryAccess::kWrite, &key) == kErrorSuccess;
      for (int v = 0; v < kValuesEach && ok; ++v) {
        // Names and data differ between processes: p = 2 and v = 7 give the value "p2_7" with the
        // text "2007". No write can therefore replace another one legitimately.
        const Bytes data = SzBytes(std::to_string(p * 1000 + v));
        const std::string name = "p" + std::to_string(p) + "_" + std::to_string(v);
        ok = store.SetValue(key, name, kRegSz, data.data(), static_cast<std::uint32_t>(data.size())) == kErrorSuccess;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    // All children must have finished before the values are counted.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only after a normal exit, hence the check of WIFEXITED before
    // it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryKey key;
  ASSERT_EQ(store_.OpenKey(kUser, kVexaKey, RegistryAccess::kRead, &key), kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(store_.ValueNames(key, &names), kErrorSuccess);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kProcesses * kValuesEach));
  EXPECT_TRUE(log_.empty());
}

TEST_F(RegistryTest, TwoStoresSeeEachOthersChanges) {
  // Made before the first write, so it can find "FromFirst" only by reading the file again after
  // its construction.
  vexakey::platform::RegistryStore other = NewStore();
  Set(kUser, kVexaKey, "FromFirst", kRegDword, {1, 0, 0, 0});
  RegistryKey key;
  ASSERT_EQ(other.CreateKey(kUser, kVexaKey, RegistryAccess::kAllAccess, &key), kErrorSuccess);
  const Bytes two{2, 0, 0, 0};
  // This write must add to what the first store saved. Writing back an older picture of the hive
  // would lose "FromFirst", which the last line checks.
  ASSERT_EQ(other.SetValue(key, "FromSecond", kRegDword, two.data(), 4), kErrorSuccess);
  std::uint32_t type = 0;
  Bytes data;
  EXPECT_EQ(Get(store_, kUser, kVexaKey, "FromSecond", &type, &data), kErrorSuccess);
  EXPECT_EQ(Get(other, kUser, kVexaKey, "FromFirst", &type, &data), kErrorSuccess);
}

TEST_F(RegistryTest, AHiveThatCannotBeWrittenReportsIt) {
  WriteFile(dir_.path() / "plain-file", "x");
  // A directory cannot be made below a plain file, whoever runs the test. Permission bits would
  // not do here, since root passes them.
  const test_support::ScopedEnv blocked("VEXAKEY_REGISTRY_DIR", (dir_.path() / "plain-file" / "sub").string());
  vexakey::platform::RegistryStore store = NewStore();
  RegistryKey key;
  EXPECT_EQ(store.CreateKey(kUser, kVexaKey, RegistryAccess::kWrite, &key), vexakey::platform::kErrorRegistryIoFailed);
  // Reading is more lenient than writing: a hive that cannot be reached counts as one without the
  // key.
  EXPECT_EQ(store.OpenKey(kUser, kVexaKey, RegistryAccess::kRead, &key), kErrorFileNotFound);
}

// Only paths are computed, so the directory need not exist. With the override set, the machine
// hive sits beside the user's and is not marked as shared.
TEST(RegistryLocation, TheOverrideHoldsBothHives) {
  const test_support::ScopedEnv dir("VEXAKEY_REGISTRY_DIR", "/somewhere/registry");
  const vexakey::platform::RegistryLocation location = vexakey::platform::DefaultRegistryLocation();
  EXPECT_EQ(location.current_user, "/somewhere/registry/hkcu.reg");
  EXPECT_EQ(location.local_machine, "/somewhere/registry/hklm.reg");
  EXPECT_FALSE(location.local_machine_shared);
}

TEST(RegistryLocation, MachineHiveIsSharedOnlyWhereThisProcessMayWrite) {
  const test_support::TempDir machine;
  // An empty override counts as none, so the paths come from the configuration directory and the
  // machine directory.
  const test_support::ScopedEnv no_override("VEXAKEY_REGISTRY_DIR", "");
  const test_support::ScopedEnv config("XDG_CONFIG_HOME", "/home/ann/.cfg");

  const vexakey::platform::RegistryLocation shared = vexakey::platform::DefaultRegistryLocation(machine.path());
  EXPECT_EQ(shared.current_user, "/home/ann/.cfg/vexakey/hkcu.reg");
  EXPECT_EQ(shared.local_machine, machine.path() / "hklm.reg");
  EXPECT_TRUE(shared.local_machine_shared);

  // The machine directory does not exist here, so the machine hive falls back to the user's own
  // directory and is no longer shared.
  const vexakey::platform::RegistryLocation own = vexakey::platform::DefaultRegistryLocation(machine.path() / "missing");
  EXPECT_EQ(own.local_machine, "/home/ann/.cfg/vexakey/hklm.reg");
  EXPECT_FALSE(own.local_machine_shared);
}

// A relative path would depend on the current directory, so the location comes from HOME with
// .config below it.
TEST(RegistryLocation, ARelativeConfigHomeIsIgnored) {
  const test_support::ScopedEnv no_override("VEXAKEY_REGISTRY_DIR", "");
  const test_support::ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
  const test_support::ScopedEnv home("HOME", "/home/bob");
  EXPECT_EQ(vexakey::platform::DefaultRegistryLocation("/nonexistent").current_user, "/home/bob/.config/vexakey/hkcu.reg");
}

TEST(RegistryLocation, ASharedMachineHiveIsReadableByEveryUser) {
  const test_support::TempDir machine;
  const test_support::TempDir user;
  // The paths are given directly, with the shared flag true. That flag makes the difference
  // between mode 0644 here and the 0600 of a private hive.
  vexakey::platform::RegistryStore store({user.path() / "hkcu.reg", machine.path() / "hklm.reg", true}, {});
  RegistryKey key;
  ASSERT_EQ(store.CreateKey(RegistryRoot::kLocalMachine, "SOFTWARE\\Vexa\\VexaKey\\softkey", RegistryAccess::kWrite,
                            &key),
            kErrorSuccess);
  EXPECT_EQ(ModeOf(machine.path() / "hklm.reg"), 0644u);
}

}  // namespace
