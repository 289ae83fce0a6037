// The store's calls behave as the Windows registry functions the client is written for.
#include <gtest/gtest.h>

#include <fstream>

#include "registry_fixture.h"

namespace {

using vexakey::platform::kErrorAccessDenied;
using vexakey::platform::kErrorBadPathname;
using vexakey::platform::kErrorFileNotFound;
using vexakey::platform::kErrorInvalidHandle;
using vexakey::platform::kErrorInvalidParameter;
using vexakey::platform::kErrorMoreData;
using vexakey::platform::kErrorSuccess;
using vexakey::platform::kRegBinary;
using vexakey::platform::kRegDword;
using vexakey::platform::kRegSz;
using vexakey::platform::RegistryAccess;
using vexakey::platform::RegistryKey;
using vexakey::platform::RegistryRoot;
using registry_test::Bytes;
using registry_test::BytesOf;
using registry_test::RegistryTest;
using registry_test::SzBytes;

// Exercises the store's calls through the fixture's store_ and compares the status codes with
// those of the Windows registry. Set creates a key for writing and stores one value; Get opens it
// for reading, asks for the size and then fetches the bytes. Tests about access, buffers or
// listings open their own RegistryKey, since what a key may do is fixed when it is opened. The
// user and machine roots lead to separate hive files in the same temporary directory.
constexpr auto kUser = RegistryRoot::kCurrentUser;
constexpr auto kMachine = RegistryRoot::kLocalMachine;
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST_F(RegistryTest, EachTypeReadsBackAsWrittenInANewStore) {
  Bytes binary;
  // The counter wraps at 256, so the data holds all byte values and then starts again from 0 to
  // 43.
  for (int i = 0; i < 300; ++i) binary.push_back(static_cast<std::uint8_t>(i));
  // The type and length must come back exactly as given: a string without a terminator gets none
  // added, and empty binary data is a value of size 0.
  const struct {
    const char* name;
    std::uint32_t type;
    Bytes data;
  } cases[] = {
      {"VexaKey_U", kRegSz, SzBytes("/home/ann/dist/VexaKey")},
      {"VexaKey_AUTOSTART", kRegSz, SzBytes("")},  // the empty text is a value, not a deletion
      {"NoTerminator", kRegSz, BytesOf("as given")},
      {"EnableLUA", kRegDword, {0, 0, 0, 0}},
      {"Largest", kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"AutoConnectPin", kRegBinary, binary},
      {"Empty", kRegBinary, {}},
  };
  for (const auto& c : cases) Set(kUser, kRunKey, c.name, c.type, c.data);

  // A second store shares no memory with store_, so what it returns must have come from the hive
  // file.
  const vexakey::platform::RegistryStore other = NewStore();
  for (const auto& c : cases) {
    std::uint32_t type = 0;
    Bytes data;
    ASSERT_EQ(Get(other, kUser, kRunKey, c.name, &type, &data), kErrorSuccess) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
}

TEST_F(RegistryTest, QueryFollowsTheBufferProtocol) {
  Set(kUser, kRunKey, "VexaKey_U", kRegSz, SzBytes("abcdef"));
  RegistryKey key;
  ASSERT_EQ(store_.OpenKey(kUser, kRunKey, RegistryAccess::kRead, &key), kErrorSuccess);

  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // Without a buffer the call reports type and size and succeeds. The size is 7, six letters and
  // the NUL.
  EXPECT_EQ(store_.QueryValue(key, "VexaKey_U", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, kRegSz);

  std::uint8_t small[3] = {};
  // The size goes in as the buffer's capacity and comes out as the value's length: 3 goes in, 7
  // comes out, and the status says that more room is needed.
  size = sizeof small;
  EXPECT_EQ(store_.QueryValue(key, "VexaKey_U", nullptr, small, &size), kErrorMoreData);
  EXPECT_EQ(size, 7u);

  std::uint8_t exact[7] = {};
  // Has to be set again before each call, because the previous call overwrote it.
  size = sizeof exact;
  EXPECT_EQ(store_.QueryValue(key, "VexaKey_U", nullptr, exact, &size), kErrorSuccess);
  EXPECT_EQ(Bytes(exact, exact + 7), SzBytes("abcdef"));

  // A buffer without a size is refused, since the store could not tell how much fits. With neither
  // of them, the call merely asks whether the value exists.
  EXPECT_EQ(store_.QueryValue(key, "VexaKey_U", nullptr, exact, nullptr), kErrorInvalidParameter);
  EXPECT_EQ(store_.QueryValue(key, "VexaKey_U", nullptr, nullptr, nullptr), kErrorSuccess);  // exists
}

TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound) {
  RegistryKey key;
  // No hive file has been written yet, and that too counts as a missing key, not as a failure.
  EXPECT_EQ(store_.OpenKey(kMachine, "SOFTWARE\\Vexa\\VexaKey\\softkey", RegistryAccess::kRead, &key),
            kErrorFileNotFound);
  EXPECT_FALSE(key.is_open());

  Set(kUser, "SOFTWARE\\Vexa\\VexaKey", "Other", kRegDword, {1, 0, 0, 0});
  ASSERT_EQ(store_.OpenKey(kUser, "SOFTWARE\\Vexa\\VexaKey", RegistryAccess::kAllAccess, &key), kErrorSuccess);
  std::uint32_t size = 0;
  // The key exists now and just the value is missing, but the status is the same, so a caller
  // cannot tell the two apart by the code alone.
  EXPECT_EQ(store_.QueryValue(key, "AutoConnectPin", nullptr, nullptr, &size), kErrorFileNotFound);
  EXPECT_EQ(store_.DeleteValue(key, "AutoConnectPin"), kErrorFileNotFound);
  // The ancestors a created key needed exist as keys of their own.
  RegistryKey parent;
  EXPECT_EQ(store_.OpenKey(kUser, "SOFTWARE\\Vexa", RegistryAccess::kRead, &parent), kErrorSuccess);
}

TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreLetterCase) {
  Set(kMachine, "SOFTWARE\\Vexa\\VexaKey\\softkey", "", kRegSz, SzBytes("1"));
  Set(kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA", kRegDword,
      {1, 0, 0, 0});
  // The same key and value in other letter cases. This must replace the 1 written before and not
  // add a second entry.
  Set(kMachine, "software\\microsoft\\windows\\currentversion\\policies\\system", "ENABLELUA", kRegDword,
      {0, 0, 0, 0});

  std::uint32_t type = 0;
  Bytes data;
  EXPECT_EQ(Get(store_, kMachine, "Software\\vexa\\VEXAKEY\\SoftKey", "", &type, &data), kErrorSuccess);
  EXPECT_EQ(data, SzBytes("1"));

  RegistryKey key;
  ASSERT_EQ(store_.OpenKey(kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                           RegistryAccess::kRead, &key),
            kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(store_.ValueNames(key, &names), kErrorSuccess);
  EXPECT_EQ(names, std::vector<std::string>{"EnableLUA"});  // replaced, and spelled as first written
  EXPECT_EQ(Get(store_, kMachine, "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\POLICIES\\SYSTEM", "enablelua",
                &type, &data),
            kErrorSuccess);
  // The data of the second write, although the name keeps the spelling of the first.
  EXPECT_EQ(data, (Bytes{0, 0, 0, 0}));
}

TEST_F(RegistryTest, KeyPathsAreCheckedAsWindowsChecksThem) {
  RegistryKey key;
  // The four refused paths have a leading backslash, an empty component, a component of 256
  // characters and a NUL. The last one needs its explicit length of 3, or the string would end
  // after "a".
  EXPECT_EQ(store_.CreateKey(kUser, "\\Software\\Vexa", RegistryAccess::kWrite, &key), kErrorBadPathname);
  EXPECT_EQ(store_.CreateKey(kUser, "Software\\\\Vexa", RegistryAccess::kWrite, &key), kErrorBadPathname);
  EXPECT_EQ(store_.CreateKey(kUser, std::string(256, 'k'), RegistryAccess::kWrite, &key), kErrorBadPathname);
  EXPECT_EQ(store_.CreateKey(kUser, std::string("a\0b", 3), RegistryAccess::kWrite, &key), kErrorBadPathname);
  EXPECT_FALSE(std::filesystem::exists(HivePath())) << "a refused path must change nothing";

  bool created = false;
  // A single trailing backslash is accepted in a call and names the same key as the path without
  // it, which is why the next CreateKey finds the key already there. The hive file format itself
  // does not allow it.
  ASSERT_EQ(store_.CreateKey(kUser, "Software\\Vexa\\", RegistryAccess::kWrite, &key, &created), kErrorSuccess);
  EXPECT_TRUE(created);
  ASSERT_EQ(store_.CreateKey(kUser, "Software\\Vexa", RegistryAccess::kWrite, &key, &created), kErrorSuccess);
  EXPECT_FALSE(created);
  EXPECT_EQ(store_.OpenKey(kUser, "", RegistryAccess::kRead, &key), kErrorSuccess);  // the root itself
}

TEST_F(RegistryTest, AKeyOnlyDoesWhatItWasOpenedFor) {
  Set(kUser, kRunKey, "VexaKey_U", kRegSz, SzBytes("x"));
  const Bytes data = SzBytes("y");
  const auto size = static_cast<std::uint32_t>(data.size());

  RegistryKey reader;
  ASSERT_EQ(store_.OpenKey(kUser, kRunKey, RegistryAccess::kRead, &reader), kErrorSuccess);
  // The key exists and is open, so the refusal comes from the access asked for at opening.
  EXPECT_EQ(store_.SetValue(reader, "VexaKey_U", kRegSz, data.data(), size), kErrorAccessDenied);
  EXPECT_EQ(store_.DeleteValue(reader, "VexaKey_U"), kErrorAccessDenied);

  RegistryKey writer;
  ASSERT_EQ(store_.OpenKey(kUser, kRunKey, RegistryAccess::kWrite, &writer), kErrorSuccess);
  std::uint32_t value_size = 0;
  // Write access does not include reading, not even asking for a value's size.
  EXPECT_EQ(store_.QueryValue(writer, "VexaKey_U", nullptr, nullptr, &value_size), kErrorAccessDenied);

  EXPECT_EQ(writer.Close(), kErrorSuccess);
  // Closing ends the key's use: a second Close and any later call report an invalid handle. That
  // differs from access denied, which is for keys still open.
  EXPECT_EQ(writer.Close(), kErrorInvalidHandle);
  EXPECT_EQ(store_.SetValue(writer, "VexaKey_U", kRegSz, data.data(), size), kErrorInvalidHandle);
  // A key that was never opened is treated like a closed one.
  EXPECT_EQ(store_.QueryValue(RegistryKey(), "VexaKey_U", nullptr, nullptr, &value_size), kErrorInvalidHandle);
}

TEST_F(RegistryTest, RefusesValuesTheStoreCannotKeep) {
  RegistryKey key;
  ASSERT_EQ(store_.CreateKey(kUser, kRunKey, RegistryAccess::kWrite, &key), kErrorSuccess);
  const Bytes three{1, 2, 3};
  // One byte more than a value may have.
  const Bytes huge(vexakey::platform::kMaxValueBytes + 1, 0);
  // A dword must have exactly four bytes.
  EXPECT_EQ(store_.SetValue(key, "v", kRegDword, three.data(), 3), kErrorInvalidParameter);
  EXPECT_EQ(store_.SetValue(key, "v", 7 /* REG_MULTI_SZ */, three.data(), 3), kErrorInvalidParameter);
  EXPECT_EQ(store_.SetValue(key, "v", kRegBinary, huge.data(), static_cast<std::uint32_t>(huge.size())),
            kErrorInvalidParameter);
  EXPECT_EQ(store_.SetValue(key, std::string("a\0b", 3), kRegBinary, three.data(), 3), kErrorInvalidParameter);
  // Null data is an error only together with a size above 0; an empty value may be stored.
  EXPECT_EQ(store_.SetValue(key, "v", kRegBinary, nullptr, 3), kErrorInvalidParameter);
  std::vector<std::string> names;
  ASSERT_EQ(store_.ValueNames(key, &names), kErrorAccessDenied);  // a write-only key
  RegistryKey reader;
  // The first key cannot read, so a second one is opened to see that none of the refused calls
  // left a value behind.
  ASSERT_EQ(store_.OpenKey(kUser, kRunKey, RegistryAccess::kRead, &reader), kErrorSuccess);
  ASSERT_EQ(store_.ValueNames(reader, &names), kErrorSuccess);
  EXPECT_TRUE(names.empty());
}

TEST_F(RegistryTest, AHiveStaysWithinItsLimits) {
  vexakey::platform::Hive full;
  // Starting at 1 gives one key less than the limit, and the root fills the last place, so the
  // hive is exactly full and still valid.
  for (std::size_t i = 1; i < vexakey::platform::kMaxHiveKeys; ++i) full.AddKey("k" + std::to_string(i));
  // Written straight to the file, which avoids one store call for each key.
  std::ofstream(HivePath()) << vexakey::platform::EncodeHive(full);
  RegistryKey key;
  // The new key would exceed the limit. It must be refused before anything is written, as the
  // decoder would take a larger hive for damage at the next read.
  EXPECT_EQ(store_.CreateKey(kUser, "one more", RegistryAccess::kWrite, &key), vexakey::platform::kErrorNotEnoughQuota);
  EXPECT_EQ(store_.OpenKey(kUser, "k1", RegistryAccess::kRead, &key), kErrorSuccess);  // still a good hive
  // An empty log shows that the full hive was not mistaken for a damaged one.
  EXPECT_TRUE(log_.empty());
}

TEST_F(RegistryTest, DeletingAValueLeavesTheOthers) {
  Set(kUser, kRunKey, "VexaKey_U", kRegSz, SzBytes("a"));
  Set(kUser, kRunKey, "VexaKey_AUTOSTART", kRegSz, SzBytes("b"));
  Set(kUser, kRunKey, "VexaKey_Close", kRegSz, SzBytes("c"));
  RegistryKey key;
  ASSERT_EQ(store_.OpenKey(kUser, kRunKey, RegistryAccess::kAllAccess, &key), kErrorSuccess);
  // Deleting ignores letter case, as looking up does.
  ASSERT_EQ(store_.DeleteValue(key, "vexakey_autostart"), kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(store_.ValueNames(key, &names), kErrorSuccess);
  // The remaining values keep the order in which they were written.
  EXPECT_EQ(names, (std::vector<std::string>{"VexaKey_U", "VexaKey_Close"}));
}

TEST_F(RegistryTest, ListsSubkeysOfAKey) {
  // The three keys tell a direct child, a grandchild and a neighbour apart. "Tools" is listed
  // though it was never set itself, "Deep" lies one level too low, and "VexaOther" merely begins
  // with the same letters as "Vexa".
  Set(kUser, "Software\\Vexa\\VexaKey", "x", kRegDword, {0, 0, 0, 0});
  Set(kUser, "Software\\Vexa\\Tools\\Deep", "x", kRegDword, {0, 0, 0, 0});
  Set(kUser, "Software\\VexaOther", "x", kRegDword, {0, 0, 0, 0});
  RegistryKey key;
  ASSERT_EQ(store_.OpenKey(kUser, "software\\vexa", RegistryAccess::kRead, &key), kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(store_.SubkeyNames(key, &names), kErrorSuccess);
  // Sorted by name, not in the order of creation.
  EXPECT_EQ(names, (std::vector<std::string>{"Tools", "VexaKey"}));
}

TEST_F(RegistryTest, TheTwoHivesAreApart) {
  Set(kUser, "SOFTWARE\\Vexa\\VexaKey\\softkey", "", kRegSz, SzBytes("1"));
  RegistryKey key;
  EXPECT_EQ(store_.OpenKey(kMachine, "SOFTWARE\\Vexa\\VexaKey\\softkey", RegistryAccess::kRead, &key),
            kErrorFileNotFound);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "hkcu.reg"));
  // Looking for a key in the machine hive must not create its file.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "hklm.reg"));
}

}  // namespace
