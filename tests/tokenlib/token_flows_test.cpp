// libUTAPI.so against simulated chips: the commands it sends (through the transport
// trace) and what the chip then holds.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>

#include "sim_tokens.h"
#include "trace_file.h"
#include "vexakey/tokensim/image_file.h"
#include "UTAPI.h"

namespace {

using test_support::SimTokens;
using test_support::TraceFile;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kLabel = "HyddYxmn";
constexpr const char* kFactoryPin = "5937";

// The CREATE MF MAC computed here with OpenSSL's DES-CBC, apart from the library:
// key "MF-KEY-1", zero IV, data padded with 80 00..., first 4 bytes of the last block.
Bytes ExpectedMfMac(const Bytes& data) {
  // Single DES is in OpenSSL's legacy provider. Loading a provider explicitly stops the default
  // one from being loaded by itself, so both are named. The statics keep this to one load per
  // process.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  EXPECT_TRUE(legacy && base);
  Bytes padded = data;
  // The 0x80 is added even to data that already fills its blocks, which then grows by a whole
  // block. The 11 bytes used below become 16.
  padded.push_back(0x80);
  while (padded.size() % 8) padded.push_back(0);
  const unsigned char key[8] = {'M', 'F', '-', 'K', 'E', 'Y', '-', '1'}, iv[8] = {};
  Bytes out(padded.size() + 8);
  int length = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_des_cbc(), nullptr, key, iv);
  // The input is whole blocks already, so EVP_EncryptUpdate delivers all the ciphertext and no
  // final call is needed. For 16 bytes the MAC is bytes 8 to 11 of the output.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out.data(), &length, padded.data(), static_cast<int>(padded.size()));
  EVP_CIPHER_CTX_free(ctx);
  return Bytes(out.begin() + static_cast<std::ptrdiff_t>(padded.size()) - 8,
               out.begin() + static_cast<std::ptrdiff_t>(padded.size()) - 4);
}

// Puts a space before every byte, as the trace does, so that results can be joined directly to a
// command prefix.
std::string Hex(const Bytes& bytes) {
  std::string text;
  char hex[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, " %02X", b);
    text += hex;
  }
  return text;
}

// A connection to the token in reader 0 with a transaction, closed at the end.
class Job {
 public:
  explicit Job(const SimTokens& sim) {
    EXPECT_EQ(UT_ConnectDev(sim.ReaderName(0).c_str(), &handle_), UT_OK);
    EXPECT_EQ(UT_BeginTransaction(handle_), UT_OK);
  }
  // The transaction has to end while the handle is still connected. Some tests end it earlier to
  // look at the image, so the status of this second call is ignored.
  ~Job() {
    UT_EndTransaction(handle_);
    UT_DisconnectDev(handle_);
  }
  UT_HANDLE h() const { return handle_; }

 private:
  UT_HANDLE handle_ = nullptr;
};

vexakey::tokensim::TokenImage LoadImage(const SimTokens& sim, const std::string& name) {
  vexakey::tokensim::ImageFile file(sim.ImagePath(name));
  std::string error;
  const vexakey::tokensim::TokenImage* image = file.Current(error);
  EXPECT_NE(image, nullptr) << error;
  return image ? *image : vexakey::tokensim::TokenImage{};
}

// Keeps the lines sent to the chip and drops its answers. Only the ">" is cut off, so each command
// still starts with the space that the expected strings have.
std::vector<std::string> Commands(const TraceFile& trace) {
  std::vector<std::string> commands;
  for (const std::string& line : trace.Exchanges()) {
    if (line.starts_with("> ")) commands.push_back(line.substr(1));
  }
  return commands;
}

TEST(Format, SendsTheFactoryCommandsPerModel) {
  for (int model = 1; model <= 4; ++model) {
    SimTokens sim;
    sim.CreateInserted("t", 0, model);
    TraceFile trace;
    {
      // The job has its own block so that its connection is closed before the second Job below
      // opens one to the same reader.
      Job job(sim);
      ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK) << "model " << model;
    }
    // These 11 bytes and the 4-byte MAC make up the length 0x0F in the first command.
    const Bytes mf_data = {0x3F, 0x00, 0x38, 0x00, 0x0F, 0x13, 0x11, 0x22, 0x33, 0x44, 0x55};
    // A key record is an id, a type, four attribute bytes and the key. With the 8-byte PIN code of
    // model 1 that is 14 bytes, with the 6-byte code of the others 12.
    const std::string code_length = model == 1 ? "0E [14" : "0C [12";
    // The order matters: the key file FF01 must exist before the keys, and FF02 before the label.
    // FF02 has 0x00FF = 255 bytes, two for the length prefix and 253 for the label. Each write
    // asks for the command length again.
    std::vector<std::string> expected = {
        " 80 E0 00 00 0F" + Hex(mf_data) + Hex(ExpectedMfMac(mf_data)),
        " 80 E0 00 00 08 FF 01 09 00 0F 0F 23 00",
        " 80 D4 00 00 " + code_length + " bytes hidden]",
        " 80 D4 00 00 " + code_length + " bytes hidden]",
        " 80 D4 00 00 " + code_length + " bytes hidden]",
        " 80 E0 00 00 08 FF 02 00 00 0F 11 00 FF",
        " 80 CA 00 0B 02",
        " 00 D6 00 00 02 00 08",
        " 80 CA 00 0B 02",
        " 00 D6 00 02 08 48 79 64 64 59 78 6D 6E",
    };
    if (model == 1) {
      // Only model 1 gets the file FF03, 0xC8 = 200 bytes filled with FF, which marks its entries
      // as unused.
      expected.push_back(" 80 E0 00 00 08 FF 03 00 00 0F 0F 00 C8");
      expected.push_back(" 80 CA 00 0B 02");  // model 1 takes 123-byte pieces
      expected.push_back(" 00 D6 00 00 7B" + Hex(Bytes(123, 0xFF)));
      expected.push_back(" 00 D6 00 7B 4D" + Hex(Bytes(77, 0xFF)));
    }
    // ACTIVATE has to come last. Until then the chip enforces no conditions, which is why the
    // label can be written to FF02 without the user PIN that its condition 0x11 asks for.
    expected.push_back(" 00 44 00 00 00");
    EXPECT_EQ(Commands(trace), expected) << "model " << model;

    Job job(sim);
    char label[256];
    ASSERT_EQ(UT_GetDeviceTag(job.h(), label), UT_OK);
    EXPECT_STREQ(label, kLabel);
    EXPECT_EQ(UT_VerifyUserPIN(job.h(), kFactoryPin), UT_OK);
    EXPECT_EQ(UT_VerifyOfficerPIN(job.h(), kFactoryPin), UT_OK);
  }
}

TEST(Format, LabelOfTheLongestLengthAndRetryCountsByLowByte) {
  SimTokens sim;
  sim.CreateInserted("t", 0, 3);
  // 253 characters and the two-byte prefix fill the 255-byte tag file exactly, so 254 is the first
  // length that must fail.
  const std::string longest(253, 'L'), too_long(254, 'L');
  {
    Job job(sim);
    // Opened after the connection, so that anything in it would come from the refused UT_Format.
    TraceFile trace;
    EXPECT_EQ(UT_Format(job.h(), too_long.c_str(), "1234", "5678", 15, 3), UT_ERR_LABEL_LENGTH);
    EXPECT_TRUE(trace.Exchanges().empty());
    // Only the low byte of a retry count is looked at: 0x10F counts as 15. The attribute byte
    // checked below holds the count in both halves, 0xFF for 15 and 0x33 for 3.
    ASSERT_EQ(UT_Format(job.h(), longest.c_str(), "1234", "5678", 0x10F, 3), UT_OK);
    char label[256];
    ASSERT_EQ(UT_GetDeviceTag(job.h(), label), UT_OK);
    EXPECT_EQ(std::string(label), longest);
  }
  const auto image = LoadImage(sim, "t");
  // Both start as false, so a key missing from the image fails the test as well as a wrong count.
  bool saw_officer = false, saw_user = false;
  for (const auto& key : image.keys) {
    if (key.id == 0xF1) saw_officer = key.attributes[1] == 0xFF;
    if (key.id == 0xF2) saw_user = key.attributes[1] == 0x33;
  }
  EXPECT_TRUE(saw_officer);
  EXPECT_TRUE(saw_user);
}

TEST(Pins, UserPinBlocksAfterItsTriesAndTheOfficerUnblocksIt) {
  SimTokens sim;
  sim.CreateInserted("t", 0, 2);
  Job job(sim);
  ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, "1111", 15, 2), UT_OK);
  // The last digit of 63Cx is the number of tries left: with two allowed, a first miss gives C1
  // and a second C0. After that the chip answers 6983.
  EXPECT_EQ(UT_VerifyUserPIN(job.h(), "2222"), 0x801063C1u);
  EXPECT_EQ(UT_VerifyUserPIN(job.h(), "2222"), 0x801063C0u);
  EXPECT_EQ(UT_VerifyUserPIN(job.h(), "1111"), 0x80106983u);  // blocked, right PIN or not

  // Unblocking verifies the officer PIN first. The miss costs one of the officer's 15 tries, hence
  // CE for 14, and the user PIN must stay as it was.
  EXPECT_EQ(UT_UnblockUserPIN(job.h(), "0000", "3333"), 0x801063CEu);  // the officer's VERIFY status
  EXPECT_EQ(UT_ClearSecurityState(job.h()), UT_OK);
  EXPECT_EQ(UT_VerifyUserPIN(job.h(), "3333"), 0x80106983u);  // untouched: still blocked

  ASSERT_EQ(UT_UnblockUserPIN(job.h(), kFactoryPin, "3333"), UT_OK);
  EXPECT_EQ(UT_VerifyUserPIN(job.h(), "3333"), UT_OK);
  UT_EndTransaction(job.h());
  const auto keys = LoadImage(sim, "t").keys;
  const auto user = std::find_if(keys.begin(), keys.end(), [](const auto& key) { return key.id == 0xF2; });
  ASSERT_NE(user, keys.end());
  // Unblocking does not bring back the count of 2 given to UT_Format: the new record allows 6
  // tries, again in both halves of the byte.
  EXPECT_EQ(user->attributes[1], 0x66);
}

TEST(Pins, ChangePinCommandPerModel) {
  struct Case {
    int model;
    std::string command;
  } cases[] = {
      {1, " 80 24 00 F2 10 [16 bytes hidden]"},
      {2, " 80 5E 01 F2 0D [13 bytes hidden]"},
      {4, " 80 5E 01 F2 0D [13 bytes hidden]"},
  };
  for (const Case& c : cases) {
    SimTokens sim;
    sim.CreateInserted("t", 0, c.model);
    Job job(sim);
    ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
    // Opened after UT_Format, so the change itself must show up as exactly one command, without a
    // VERIFY or GET DATA before it.
    TraceFile trace;
    ASSERT_EQ(UT_ChangeUserPIN(job.h(), kFactoryPin, "246810"), UT_OK) << c.model;
    EXPECT_EQ(Commands(trace), std::vector<std::string>{c.command});
    EXPECT_EQ(UT_VerifyUserPIN(job.h(), "246810"), UT_OK);
    EXPECT_NE(UT_VerifyUserPIN(job.h(), kFactoryPin), UT_OK);
    EXPECT_NE(UT_ChangeUserPIN(job.h(), kFactoryPin, "1"), UT_OK);  // the old PIN is gone
    // The trace is still open during the verifications above, so this covers them too: the new PIN
    // must not appear in it as readable text.
    EXPECT_EQ(trace.Text().find("246810"), std::string::npos);
  }
}

TEST(Erase, NeedsTheOfficerPinAndLeavesABlankChip) {
  SimTokens sim;
  sim.CreateInserted("t", 0, 2);
  Job job(sim);
  ASSERT_EQ(UT_Format(job.h(), kLabel, "8642", kFactoryPin, 15, 15), UT_OK);
  // This is the user PIN, not the officer's "8642". It costs the officer one of 15 tries, and the
  // label read below shows that nothing was erased.
  EXPECT_EQ(UT_Erase(job.h(), kFactoryPin), 0x801063CEu);
  char label[256];
  EXPECT_EQ(UT_GetDeviceTag(job.h(), label), UT_OK);  // still formatted

  ASSERT_EQ(UT_Erase(job.h(), "8642"), UT_OK);
  EXPECT_NE(UT_GetDeviceTag(job.h(), label), UT_OK);
  EXPECT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);  // and can be built again
}

TEST(AccessConditions, HoldOnceTheChipIsActivated) {
  SimTokens sim;
  sim.CreateInserted("t", 0, 2);
  Job job(sim);
  ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
  // Drops whatever PIN state is left over, so that the refusal below really is due to the missing
  // user PIN.
  ASSERT_EQ(UT_ClearSecurityState(job.h()), UT_OK);
  // The device tag file is written under the user PIN (condition 0x11).
  ASSERT_EQ(UT_OpenFile(job.h(), 0xFF02), UT_OK);
  const std::uint8_t zero[2] = {0, 0};
  std::uint32_t count = 2;
  EXPECT_EQ(UT_WriteFile(job.h(), 0, zero, 2, &count), 0x80106982u);
  ASSERT_EQ(UT_VerifyUserPIN(job.h(), kFactoryPin), UT_OK);
  // Set again because the refused call may have changed it.
  count = 2;
  EXPECT_EQ(UT_WriteFile(job.h(), 0, zero, 2, &count), UT_OK);
  EXPECT_EQ(count, 2u);
}

TEST(Files, CreateWriteReadDeleteOnAFormattedToken) {
  SimTokens sim;
  sim.CreateInserted("t", 0, 3);
  Job job(sim);
  ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
  // UT_Format creates the MF with condition 0x0F for creating and 0x13 for deleting, so it is the
  // deletion at the end that needs the officer PIN.
  ASSERT_EQ(UT_VerifyOfficerPIN(job.h(), kFactoryPin), UT_OK);
  TraceFile trace;
  // For the two key files the library chooses the size itself: the command carries 0x0092 = 146,
  // not the 10 given here, and 0x0157 = 343 for the private key. The data file keeps its 2560 =
  // 0x0A00.
  UT_FILEINFO public_key{0x1001, 10, 0x0F, 0x13, 10};
  ASSERT_EQ(UT_CreateFile(job.h(), &public_key), UT_OK);
  UT_FILEINFO short_id_key{0x1021, 15, 0x13, 0x13, 0};
  ASSERT_EQ(UT_CreateFile(job.h(), &short_id_key), UT_OK);
  EXPECT_EQ(short_id_key.fileType, 11);  // model 3 keeps no short-id key files
  UT_FILEINFO data{0xEF01, 0, 0x0F, 0x0F, 2560};
  ASSERT_EQ(UT_CreateFile(job.h(), &data), UT_OK);
  // Short identifier 0 (none) for every file but the private-key file asked for with one
  // (type 15), whose identifier's low byte modulo 31 it is: 0x21 % 31 = 2.
  EXPECT_EQ(Commands(trace), (std::vector<std::string>{" 80 E0 00 00 08 10 01 0A 00 0F 13 00 92",
                                                       " 80 E0 00 00 08 10 21 0B 02 13 13 01 57",
                                                       " 80 E0 00 00 08 EF 01 00 00 0F 0F 0A 00"}));

  Bytes written(2560), read(2560);
  for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i * 7);
  std::uint32_t count = 2560;
  // No UT_OpenFile comes before this write: the file just created is the current one. The read
  // below opens it by its id first.
  ASSERT_EQ(UT_WriteFile(job.h(), 0, written.data(), 2560, &count), UT_OK);
  ASSERT_EQ(UT_OpenFile(job.h(), 0xEF01), UT_OK);
  count = 2560;
  ASSERT_EQ(UT_ReadFile(job.h(), 0, read.data(), 2560, &count), UT_OK);
  EXPECT_EQ(read, written);
  std::uint32_t free_before = 0, free_after = 0;
  ASSERT_EQ(UT_GetFreeSize(job.h(), &free_before), UT_OK);
  ASSERT_EQ(UT_DeleteFile(job.h(), 0xEF01), UT_OK);
  ASSERT_EQ(UT_GetFreeSize(job.h(), &free_after), UT_OK);
  // A lower bound, a little under the 2560 bytes of the file, so the test does not depend on how
  // the chip accounts for the rest.
  EXPECT_GT(free_after, free_before + 2500);
  EXPECT_EQ(UT_OpenFile(job.h(), 0xEF01), 0x80106A82u);
}

TEST(Keys, ModelOneSoftwareKeyTable) {
  SimTokens sim;
  sim.CreateInserted("t", 0, 1);
  Job job(sim);
  ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
  const std::uint8_t key8[8] = {1, 2, 3, 4, 5, 6, 7, 8}, key16[16] = {9, 9, 9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 8, 8};
  ASSERT_EQ(UT_WriteKey(job.h(), 1, 2, 0x0F, 0x0F, key16, 16), UT_OK);
  // The same id with another type and a shorter key. The entry must be overwritten as a whole,
  // with FF after the 8 key bytes and nothing left of the old 16.
  ASSERT_EQ(UT_WriteKey(job.h(), 0, 2, 0x11, 0x0F, key8, 8), UT_OK);  // replaces, does not add

  std::uint8_t table[200];
  std::uint32_t count = 200;
  ASSERT_EQ(UT_OpenFile(job.h(), 0xFF03), UT_OK);
  ASSERT_EQ(UT_ReadFile(job.h(), 0, table, 200, &count), UT_OK);
  const Bytes entry(table, table + 20);
  // An entry is 20 bytes: id, the two conditions, type, then 16 bytes for the key. The 200-byte
  // file therefore holds ten.
  EXPECT_EQ(entry, (Bytes{2, 0x11, 0x0F, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(table + 20, table + 40), Bytes(20, 0xFF));

  // Nine more ids, 10 to 18, join id 2 and fill the ten entries, so 19 finds no room. Id 256 does
  // not fit the one-byte field, and is reported as such although the table is full too.
  for (std::uint32_t id = 10; id < 19; ++id) ASSERT_EQ(UT_WriteKey(job.h(), 0, id, 0x0F, 0x0F, key8, 8), UT_OK);
  EXPECT_EQ(UT_WriteKey(job.h(), 0, 19, 0x0F, 0x0F, key8, 8), UT_ERR_TABLE_FULL);
  EXPECT_EQ(UT_WriteKey(job.h(), 0, 256, 0x0F, 0x0F, key8, 8), UT_ERR_KEY_ID);

  // A key whose change condition asks for a PIN stays until one is verified.
  ASSERT_EQ(UT_WriteKey(job.h(), 0, 10, 0x0F, 0x11, key8, 8), UT_OK);
  ASSERT_EQ(UT_ClearSecurityState(job.h()), UT_OK);
  // The status comes from the library, not from the chip: FF03 itself may be written freely
  // (0x0F), so the library has to compare the condition kept in the entry.
  EXPECT_EQ(UT_WriteKey(job.h(), 0, 10, 0x0F, 0x11, key8, 8), UT_ERR_KEY_LOCKED);
  ASSERT_EQ(UT_VerifyUserPIN(job.h(), kFactoryPin), UT_OK);
  EXPECT_EQ(UT_WriteKey(job.h(), 0, 10, 0x0F, 0x11, key8, 8), UT_OK);
}

TEST(Keys, ChipKeyRecordsByType) {
  SimTokens sim;
  sim.CreateInserted("t", 0, 4);
  Job job(sim);
  ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
  ASSERT_EQ(UT_VerifyOfficerPIN(job.h(), kFactoryPin), UT_OK);
  Bytes key(32);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0x40 + i);
  TraceFile trace;
  ASSERT_EQ(UT_WriteKey(job.h(), 0, 2, 0x0F, 0x11, key.data(), 8), UT_OK);
  ASSERT_EQ(UT_WriteKey(job.h(), 3, 7, 0x0F, 0x11, key.data(), 32), UT_OK);
  EXPECT_EQ(Commands(trace), (std::vector<std::string>{" 80 D4 00 00 0E [14 bytes hidden]",
                                                       " 80 D4 00 00 16 [22 bytes hidden]",
                                                       " 80 D4 00 00 16 [22 bytes hidden]"}));
  UT_EndTransaction(job.h());
  std::vector<vexakey::tokensim::KeyRecord> expected = {
      {2, 0x0C, {0x01, 0xFF, 0x0F, 0x11}, Bytes(key.begin(), key.begin() + 8)},
      {7, 0x14, {0x00, 0xFF, 0x0F, 0x11}, Bytes(key.begin(), key.begin() + 16)},
      {7, 0x15, {0x00, 0xFF, 0x0F, 0x11}, Bytes(key.begin() + 16, key.end())},
  };
  const auto image = LoadImage(sim, "t");
  for (const auto& want : expected) {
    EXPECT_NE(std::find(image.keys.begin(), image.keys.end(), want), image.keys.end())
        << "key " << int{want.id} << " type " << int{want.type};
  }
}

TEST(Random, BytesComeFromTheChip) {
  SimTokens sim;
  // The chip announces its data with 61xx, so the bytes have to be fetched with GET RESPONSE.
  sim.CreateInserted("t", 0, 2, /*answer61xx=*/true);
  Job job(sim);
  std::uint8_t a[40] = {}, b[40] = {};
  ASSERT_EQ(UT_GenRandom(job.h(), a, 40), UT_OK);
  ASSERT_EQ(UT_GenRandom(job.h(), b, 40), UT_OK);
  // Two independent draws of 40 bytes are practically certain to differ, so equal buffers mean
  // that the bytes did not come from the chip's generator.
  EXPECT_NE(std::memcmp(a, b, 40), 0);
  ASSERT_EQ(UT_GenRandom(job.h(), a, 8), UT_OK);
}

}  // namespace
