#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "vexakey/platform/data_protection.h"

namespace {

using vexakey::platform::ProtectStatus;
using vexakey::platform::ProtectForUser;
using vexakey::platform::SecretBytes;
using vexakey::platform::UnprotectForUser;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file that cannot be opened gives an empty vector, so callers compare the size or the content
// to notice it.
Bytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The mask drops the file type but keeps the setuid, setgid and sticky bits, so a match with 0600
// also shows that none of those is set.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

class DataProtection : public ::testing::Test {
 protected:
  // A key directory that does not exist yet, so first use makes it.
  std::filesystem::path KeyDir() const { return dir_.path() / "user-a" / "vexakey"; }

  // Must stay declared before key_dir_, whose initializer calls KeyDir() and so reads this path.
  // Destruction runs the other way round: the setting goes first, then the directory.
  test_support::TempDir dir_;
  test_support::ScopedEnv key_dir_{"VEXAKEY_DATA_PROTECTION_DIR", KeyDir().string()};
};

Bytes Protected(const Bytes& plain) {
  Bytes sealed;
  EXPECT_EQ(ProtectForUser(plain, &sealed), ProtectStatus::kOk);
  return sealed;
}

TEST_F(DataProtection, RoundTripsWhatItProtects) {
  Bytes binary(1000);
  // The cast keeps the low eight bits, for example 37 * 7 = 259 becomes 3. As 7 is odd, each run
  // of 256 positions covers all byte values, zero included.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 7);
  for (const Bytes& plain : {Bytes{}, BytesOf("5937"), BytesOf("1234567890123456789"), binary}) {
    SecretBytes back;
    ASSERT_EQ(UnprotectForUser(Protected(plain), &back), ProtectStatus::kOk);
    EXPECT_TRUE(std::ranges::equal(back.view(), plain)) << plain.size() << " bytes";
  }
}

TEST_F(DataProtection, SealsVersionNonceCiphertextAndTag) {
  const Bytes plain = BytesOf("PIN 12345678");
  const Bytes first = Protected(plain);
  const Bytes second = Protected(plain);
  // Here that is 1 + 12 + 12 + 16 = 41 bytes; the ciphertext is as long as the text.
  ASSERT_EQ(first.size(), 1 + 12 + plain.size() + 16);
  EXPECT_EQ(first[0], 1);
  EXPECT_NE(first, second);  // a fresh nonce each time
  EXPECT_EQ(std::search(first.begin(), first.end(), plain.begin(), plain.end()), first.end());
}

TEST_F(DataProtection, DetectsAChangeAnywhere) {
  const Bytes sealed = Protected(BytesOf("5937"));
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes changed = sealed;
    // Flips one bit in each of the 33 bytes in turn. Position 0 turns version 1 into 0, and the
    // later ones hit the nonce, the ciphertext and the tag.
    changed[i] ^= 0x01;
    SecretBytes back;
    EXPECT_EQ(UnprotectForUser(changed, &back), ProtectStatus::kDamaged) << "byte " << i;
    // A refused blob must not hand out any plaintext, not even a part of it.
    EXPECT_EQ(back.size(), 0u);
  }
}

TEST_F(DataProtection, RefusesCutExtendedAndForeignBytes) {
  const Bytes sealed = Protected(BytesOf("5937"));
  Bytes longer = sealed;
  longer.push_back(0);
  // The shortest valid blob has 1 + 12 + 16 = 29 bytes. Bytes{1} is a lone version byte, while
  // Bytes(40, 0x01) is forty bytes with the right version and enough length, so it has to fail on
  // its content.
  const Bytes cases[] = {Bytes{}, Bytes{1}, Bytes(sealed.begin(), sealed.end() - 1), longer, Bytes(40, 0x01)};
  for (const Bytes& bytes : cases) {
    SecretBytes back;
    EXPECT_EQ(UnprotectForUser(bytes, &back), ProtectStatus::kDamaged) << bytes.size() << " bytes";
  }
}

TEST_F(DataProtection, MakesAPrivateKeyFileInAPrivateDirectory) {
  Protected(BytesOf("5937"));
  EXPECT_EQ(vexakey::platform::UserKeyPath(), KeyDir() / "user.key");
  EXPECT_EQ(ModeOf(KeyDir() / "user.key"), 0600u);
  EXPECT_EQ(ModeOf(KeyDir()), 0700u);
  EXPECT_EQ(FileBytes(KeyDir() / "user.key").size(), 32u);
  // Nothing else is left behind (no temporary files).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(KeyDir()), {}), 1);
}

TEST_F(DataProtection, AnotherUsersKeyCannotUnprotect) {
  const Bytes sealed = Protected(BytesOf("5937"));
  // Hides the fixture's setting until the end of the test. The blob itself is intact, yet a caller
  // gets the same status as for altered bytes.
  const test_support::ScopedEnv other_user("VEXAKEY_DATA_PROTECTION_DIR", (dir_.path() / "user-b").string());
  SecretBytes back;
  EXPECT_EQ(UnprotectForUser(sealed, &back), ProtectStatus::kDamaged);
}

TEST_F(DataProtection, RefusesAKeyOthersCouldReadAndLeavesItAlone) {
  const Bytes sealed = Protected(BytesOf("5937"));
  const std::filesystem::path key = KeyDir() / "user.key";
  const Bytes key_bytes = FileBytes(key);
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
  Bytes again;
  SecretBytes back;
  EXPECT_EQ(ProtectForUser(BytesOf("5937"), &again), ProtectStatus::kKeyUnavailable);
  EXPECT_EQ(UnprotectForUser(sealed, &back), ProtectStatus::kKeyUnavailable);
  // A refused key must stay as it was: replacing it would make everything sealed with it
  // unreadable.
  EXPECT_EQ(FileBytes(key), key_bytes);
}

TEST_F(DataProtection, RefusesAKeyFileOfTheWrongSizeWithoutReplacingIt) {
  std::filesystem::create_directories(KeyDir());
  const std::filesystem::path key = KeyDir() / "user.key";
  std::ofstream(key, std::ios::binary) << std::string(31, 'k');
  // With the mode correct, the size, one byte short of 32, is left as the reason for the refusal.
  ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
  Bytes sealed;
  EXPECT_EQ(ProtectForUser(BytesOf("5937"), &sealed), ProtectStatus::kKeyUnavailable);
  EXPECT_EQ(FileBytes(key).size(), 31u);
}

TEST_F(DataProtection, ReportsAKeyDirectoryThatCannotBeMade) {
  std::ofstream(dir_.path() / "plain-file") << "x";
  // A regular file stands where a parent directory is needed, so creating the directory fails
  // whatever rights the test runs with.
  const test_support::ScopedEnv blocked("VEXAKEY_DATA_PROTECTION_DIR", (dir_.path() / "plain-file" / "keys").string());
  Bytes sealed;
  EXPECT_EQ(ProtectForUser(BytesOf("5937"), &sealed), ProtectStatus::kKeyUnavailable);
  EXPECT_TRUE(sealed.empty());
}

TEST_F(DataProtection, FirstUsesAtTheSameMomentAgreeOnOneKey) {
  constexpr int kThreads = 8;
  // Sized before the threads start, so each one writes its own element and nothing is reallocated
  // under them.
  std::vector<Bytes> sealed(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Holds each thread until all eight have arrived, so that they look for the missing key
      // together. Had two of them kept different keys, a blob sealed with the losing one would
      // fail below. A failed ProtectForUser shows there too, as an empty blob is refused.
      start.arrive_and_wait();
      ProtectForUser(BytesOf("5937"), &sealed[static_cast<std::size_t>(i)]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Bytes& bytes : sealed) {
    SecretBytes back;
    EXPECT_EQ(UnprotectForUser(bytes, &back), ProtectStatus::kOk);
  }
}

TEST(SecretBytes, MovesOutAndWipes) {
  SecretBytes first;
  const std::span<std::uint8_t> room = first.Reset(4);
  std::fill(room.begin(), room.end(), 0x5A);
  SecretBytes second = std::move(first);
  EXPECT_EQ(first.size(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  ASSERT_EQ(second.size(), 4u);
  second.Wipe();
  EXPECT_EQ(second.size(), 0u);
}

}  // namespace
