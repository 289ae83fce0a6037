// libUTAPI.so through pcscd: the token flows the client relies on, on every model, with
// simulated chips played to a pcscd of the test's own by `vexatoken vpcd`. Skipped, with
// the reason, where pcscd or vpcd is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "pcscd_fixture.h"
#include "setup_skip.h"
#include "temp_dir.h"
#include "token_holder.h"
#include "vectors.h"
#include "vexakey/tokensim/image_file.h"
#include "UTAPI.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::PcscdWithVirtualReaders;
using namespace std::chrono_literals;

constexpr const char* kLabel = "HyddYxmn";
constexpr const char* kFactoryPin = "5937";
constexpr std::uint32_t kProfileFile = 0xEF01;
constexpr std::uint32_t kProfileSize = 2560;
const vexakey::tokensim::Serial kSerial = {0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xFF};

// A connection with a transaction, closed at the end.
class Job {
 public:
  explicit Job(int slot) {
    EXPECT_EQ(UT_ConnectDev(PcscdWithVirtualReaders::ReaderName(slot).c_str(), &handle_), UT_OK);
    EXPECT_EQ(UT_BeginTransaction(handle_), UT_OK);
  }
  ~Job() {
    UT_EndTransaction(handle_);
    UT_DisconnectDev(handle_);
  }
  UT_HANDLE h() const { return handle_; }

 private:
  UT_HANDLE handle_ = nullptr;
};

class PcscFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pcscd.skip_reason().empty()) return test_support::SkipForMissingSetup(pcscd.skip_reason());
  }
  // A blank chip of the model in reader 0. Model 4 comes with its HID device, as from
  // the factory: the host offers no HID channel here, so its ciphers take the APDU channel.
  std::filesystem::path InsertBlank(const std::string& name, int model) {
    const vexakey::tokensim::TokenImage image =
        vexakey::tokensim::MakeBlankToken(model, kSerial, /*answer61xx=*/model == 2);
    const auto path = pcscd.Store(name, image);
    pcscd.Insert(path, 0);
    return path;
  }

  PcscdWithVirtualReaders pcscd;
};

Bytes ProfileBytes(std::uint8_t seed) {
  Bytes bytes(kProfileSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

TEST_F(PcscFlows, FormatPinsProfileAndDesChallengeOnEveryModel) {
  const auto vectors = test_support::LoadDesVectors();
  ASSERT_FALSE(vectors.empty());
  const auto& des = vectors.front();
  for (int model = 1; model <= 4; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    InsertBlank("t" + std::to_string(model), model);
    {
      Job job(0);
      std::uint8_t serial[8];
      ASSERT_EQ(UT_GetSerialNum(job.h(), serial), UT_OK);
      EXPECT_EQ(Bytes(serial, serial + 8), Bytes(kSerial.begin(), kSerial.end()));
      ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
      char label[256];
      ASSERT_EQ(UT_GetDeviceTag(job.h(), label), UT_OK);
      EXPECT_STREQ(label, kLabel);

      // PIN verify and change.
      EXPECT_EQ(UT_VerifyUserPIN(job.h(), "0000"), 0x801063CEu);
      ASSERT_EQ(UT_VerifyOfficerPIN(job.h(), kFactoryPin), UT_OK);
      ASSERT_EQ(UT_ChangeUserPIN(job.h(), kFactoryPin, "246810"), UT_OK);
      EXPECT_NE(UT_VerifyUserPIN(job.h(), kFactoryPin), UT_OK);
      ASSERT_EQ(UT_VerifyUserPIN(job.h(), "246810"), UT_OK);

      // The profile file, written and read back in chunks.
      UT_FILEINFO profile{kProfileFile, 0, 0x0F, 0x0F, kProfileSize};
      ASSERT_EQ(UT_CreateFile(job.h(), &profile), UT_OK);
      const Bytes written = ProfileBytes(static_cast<std::uint8_t>(model));
      std::uint32_t count = kProfileSize;
      ASSERT_EQ(UT_WriteFile(job.h(), 0, written.data(), kProfileSize, &count), UT_OK);
      ASSERT_EQ(UT_OpenFile(job.h(), kProfileFile), UT_OK);
      Bytes read(kProfileSize);
      count = kProfileSize;
      ASSERT_EQ(UT_ReadFile(job.h(), 0, read.data(), kProfileSize, &count), UT_OK);
      EXPECT_EQ(read, written);

      // The DES answer to a router's challenge (reference vector).
      const Bytes key(des.key_text.begin(), des.key_text.end());
      ASSERT_EQ(UT_WriteKey(job.h(), key.size() == 8 ? 0 : 1, 2, 0x0F, 0x0F, key.data(),
                            static_cast<std::uint32_t>(key.size())),
                UT_OK);
      const Bytes challenge(des.challenge_text.begin(), des.challenge_text.end());
      Bytes answer(challenge.size());
      count = static_cast<std::uint32_t>(answer.size());
      ASSERT_EQ(UT_DESCrypt(job.h(), 2, 1, challenge.data(), static_cast<std::uint32_t>(challenge.size()),
                            answer.data(), &count),
                UT_OK);
      EXPECT_EQ(test_support::ToHex(answer), des.answer_hex);
    }
    pcscd.Remove(0);
  }
}

// Model 4's block ciphers round-trip data of several APDU blocks through pcscd, under
// keys the chip generated.
TEST_F(PcscFlows, ModelFourBlockCiphersGoOverApdus) {
  InsertBlank("t4", 4);
  Job job(0);
  ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
  ASSERT_EQ(UT_GenerateSSF33Key(job.h(), 1, nullptr, 0, nullptr, nullptr), UT_OK);
  ASSERT_EQ(UT_GenerateSCB2Key(job.h(), 1, nullptr, 0, nullptr, nullptr), UT_OK);
  const Bytes data = ProfileBytes(3);  // 2560 bytes: 27 commands of 96 bytes or fewer each
  const auto length = static_cast<std::uint32_t>(data.size());
  using Crypt = UT_STATUS (*)(UT_HANDLE, const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t*);
  const struct {
    const char* name;
    Crypt encrypt, decrypt;
  } ciphers[] = {{"SSF33", UT_SSF33Encrypt, UT_SSF33Decrypt}, {"SCB2", UT_SCB2Encrypt, UT_SCB2Decrypt}};
  for (const auto& cipher : ciphers) {
    Bytes encrypted(data.size()), back(data.size());
    std::uint32_t count = length;
    ASSERT_EQ(cipher.encrypt(job.h(), data.data(), length, encrypted.data(), &count), UT_OK) << cipher.name;
    EXPECT_NE(encrypted, data) << cipher.name;
    ASSERT_EQ(cipher.decrypt(job.h(), encrypted.data(), length, back.data(), &count), UT_OK) << cipher.name;
    EXPECT_EQ(back, data) << cipher.name;
  }
}

UT_STATUS GetAtr(UT_HANDLE handle) {
  std::uint8_t atr[64];
  std::uint32_t length = sizeof atr;
  return UT_GetATR(handle, atr, &length);
}

UT_STATUS ReadProfile(UT_HANDLE handle, Bytes& read) {
  read.assign(kProfileSize, 0);
  std::uint32_t count = kProfileSize;
  return UT_ReadFile(handle, 0, read.data(), kProfileSize, &count);
}

// Another program resets the key between two calls on a long-lived handle. Whichever call
// comes next says so, once (UTC_W_RESET_CARD), whether it talks to the chip first or
// not; the handle works again at once, and the user PIN verified before the reset has to
// be verified again before the profile can be read.
TEST_F(PcscFlows, ResetByAnotherProgramIsToldByTheNextCallWhicheverItIs) {
  using Call = UT_STATUS (*)(UT_HANDLE);
  const struct {
    const char* name;
    Call call;
  } first_calls[] = {
      {"UT_GetATR", GetAtr},
      {"UT_BeginTransaction", [](UT_HANDLE h) {
         const UT_STATUS status = UT_BeginTransaction(h);
         if (status == UT_OK) UT_EndTransaction(h);
         return status;
       }},
      {"UT_VerifyUserPIN (the model first)", [](UT_HANDLE h) { return UT_VerifyUserPIN(h, kFactoryPin); }},
      {"UT_OpenFile (a command first)", [](UT_HANDLE h) { return UT_OpenFile(h, kProfileFile); }},
  };
  using Way = PcscdWithVirtualReaders::CardReset;
  InsertBlank("t", 3);
  UT_HANDLE h = nullptr;
  ASSERT_EQ(UT_ConnectDev(PcscdWithVirtualReaders::ReaderName(0).c_str(), &h), UT_OK);
  ASSERT_EQ(UT_Format(h, kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
  UT_FILEINFO profile{kProfileFile, 0, 0x11, 0x11, kProfileSize};  // the user PIN guards it
  ASSERT_EQ(UT_CreateFile(h, &profile), UT_OK);
  ASSERT_EQ(UT_VerifyUserPIN(h, kFactoryPin), UT_OK);
  const Bytes written = ProfileBytes(9);
  std::uint32_t count = kProfileSize;
  ASSERT_EQ(UT_WriteFile(h, 0, written.data(), kProfileSize, &count), UT_OK);
  Bytes read;
  for (const Way way : {Way::kDisconnect, Way::kReconnect}) {
    for (const auto& first : first_calls) {
      SCOPED_TRACE(std::string(first.name) + (way == Way::kDisconnect ? ", reset by disconnect" : ", by reconnect"));
      ASSERT_EQ(UT_VerifyUserPIN(h, kFactoryPin), UT_OK);
      ASSERT_EQ(UT_OpenFile(h, kProfileFile), UT_OK);
      ASSERT_EQ(ReadProfile(h, read), UT_OK);

      pcscd.ResetFromAnotherProgram(0, way);
      EXPECT_EQ(first.call(h), 0x80100068u);  // UTC_W_RESET_CARD
      EXPECT_EQ(GetAtr(h), UT_OK);            // told once: the handle is back
      ASSERT_EQ(UT_OpenFile(h, kProfileFile), UT_OK);
      EXPECT_EQ(ReadProfile(h, read), 0x80106982u);  // security status not satisfied: the PIN is gone
      ASSERT_EQ(UT_VerifyUserPIN(h, kFactoryPin), UT_OK);
      ASSERT_EQ(ReadProfile(h, read), UT_OK);
      EXPECT_EQ(read, written);
    }
  }
  EXPECT_EQ(UT_DisconnectDev(h), UT_OK);
}

// The card pulled (its player killed) while the library writes: the write ends with the
// removed status, and the image on disk is whole, holding only whole commands' results,
// so the token works again when put back.
TEST_F(PcscFlows, CardPulledMidWriteEndsWithRemovedAndLeavesTheImageIntact) {
  const auto path = InsertBlank("t", 3);
  {
    Job job(0);
    ASSERT_EQ(UT_Format(job.h(), kLabel, kFactoryPin, kFactoryPin, 15, 15), UT_OK);
    UT_FILEINFO profile{kProfileFile, 0, 0x0F, 0x0F, kProfileSize};
    ASSERT_EQ(UT_CreateFile(job.h(), &profile), UT_OK);
  }
  std::atomic<int> writes{0};
  auto writer = std::async(std::launch::async, [&] {
    Job job(0);
    UT_STATUS status = UT_OpenFile(job.h(), kProfileFile);
    for (std::uint8_t seed = 1; status == UT_OK; ++seed) {
      const Bytes bytes = ProfileBytes(seed);
      std::uint32_t count = kProfileSize;
      status = UT_WriteFile(job.h(), 0, bytes.data(), kProfileSize, &count);
      ++writes;
    }
    return status;
  });
  while (writes.load() < 2) std::this_thread::sleep_for(5ms);
  pcscd.Pull(0);
  ASSERT_EQ(writer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(writer.get(), 0x80100069u);  // UTC_W_REMOVED_CARD, passed on unchanged

  vexakey::tokensim::ImageFile file(path);
  std::string error;
  const vexakey::tokensim::TokenImage* image = file.Current(error);
  ASSERT_NE(image, nullptr) << error;
  pcscd.Insert(path, 0);
  Job job(0);
  ASSERT_EQ(UT_OpenFile(job.h(), kProfileFile), UT_OK);
  Bytes read(kProfileSize);
  std::uint32_t count = kProfileSize;
  ASSERT_EQ(UT_ReadFile(job.h(), 0, read.data(), kProfileSize, &count), UT_OK);
  char label[256];
  ASSERT_EQ(UT_GetDeviceTag(job.h(), label), UT_OK);
  EXPECT_STREQ(label, kLabel);
}


// What the library's callbacks were told, from the transport's thread.
struct ReaderEvents {
  std::atomic<int> appeared{0}, vanished{0};
  static int Appeared(void* user) {
    ++static_cast<ReaderEvents*>(user)->appeared;
    return 0;
  }
  static int Vanished(void* user) {
    ++static_cast<ReaderEvents*>(user)->vanished;
    return 0;
  }
};

bool WaitForEvent(const std::atomic<int>& count, std::chrono::milliseconds limit) {
  for (const auto deadline = std::chrono::steady_clock::now() + limit; count.load() == 0;) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::vector<std::string> Readers() {
  std::uint32_t length = 0;
  EXPECT_EQ(UT_ListReaders(nullptr, &length, nullptr), UT_OK);
  std::vector<char> names(length);
  EXPECT_EQ(UT_ListReaders(names.data(), &length, nullptr), UT_OK);
  std::vector<std::string> readers;
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1) readers.emplace_back(name);
  return readers;
}

// Started with no reader, a program hears of a USB key's reader appearing and can use the
// key in it, then hears of the reader vanishing with the key.
TEST_F(PcscFlows, AReaderThatAppearsLaterIsReportedAndItsKeyUsed) {
  InsertBlank("key", 2);
  pcscd.RestartWithoutReaders();
  EXPECT_TRUE(Readers().empty());
  ReaderEvents events;
  ASSERT_EQ(UT_SetDevChgFunc(UT_READER_NOTIFICATION, ReaderEvents::Appeared, ReaderEvents::Vanished, &events, 0),
            UT_OK);

  pcscd.Restart();
  ASSERT_TRUE(WaitForEvent(events.appeared, 5000ms));
  ASSERT_TRUE(pcscd.WaitForCard(0, true));
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  const std::vector<std::string> listed = Readers();
  EXPECT_NE(std::find(listed.begin(), listed.end(), reader), listed.end());
  std::uint32_t state = 0;
  EXPECT_EQ(UT_GetDevState(reader.c_str(), &state), UT_OK);
  EXPECT_EQ(state, UT_DEV_STATE_PRESENT);
  {
    Job job(0);
    std::uint8_t serial[8] = {};
    EXPECT_EQ(UT_GetSerialNum(job.h(), serial), UT_OK);
    EXPECT_TRUE(std::equal(kSerial.begin(), kSerial.end(), serial));
  }

  pcscd.RestartWithoutReaders();
  EXPECT_TRUE(WaitForEvent(events.vanished, 3000ms));
  EXPECT_NE(UT_GetDevState(reader.c_str(), &state), UT_OK);
  EXPECT_EQ(UT_SetDevChgFunc(UT_READER_NOTIFICATION, nullptr, nullptr, nullptr, 0), UT_OK);
}

// Another PC/SC program keeps the key in a transaction: the library's begin gives up at
// the transaction time-out with the transport's status, and takes the key once it is free.
TEST_F(PcscFlows, ABeginWaitsForAKeyAnotherProgramHoldsNoLongerThanTheTimeOut) {
  InsertBlank("key", 2);
  const test_support::ScopedEnv limit("VEXAKEY_TRANSACTION_TIMEOUT_MS", "300");
  UT_HANDLE handle = nullptr;
  ASSERT_EQ(UT_ConnectDev(PcscdWithVirtualReaders::ReaderName(0).c_str(), &handle), UT_OK);
  transport_test::TokenHolder holder(PcscdWithVirtualReaders::ReaderName(0));
  ASSERT_EQ(holder.ReadLine(5s), "held");
  auto begin = std::async(std::launch::async, [&] { return UT_BeginTransaction(handle); });
  const bool ended = begin.wait_for(3s) == std::future_status::ready;
  holder.Release();
  const UT_STATUS status = begin.get();
  if (status == UT_OK) UT_EndTransaction(handle);
  EXPECT_TRUE(ended) << "the begin waited past its limit";
  EXPECT_EQ(status, 0x8010000Au);  // UTC_E_TIMEOUT, passed on
  EXPECT_EQ(UT_BeginTransaction(handle), UT_OK);
  EXPECT_EQ(UT_EndTransaction(handle), UT_OK);
  EXPECT_EQ(UT_DisconnectDev(handle), UT_OK);
}

}  // namespace
