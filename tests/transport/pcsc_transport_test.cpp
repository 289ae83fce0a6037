// The PC/SC back end through the transport's C functions, against a pcscd of the
// test's own whose vsmartcard-vpcd readers hold simulated tokens (`vexatoken vpcd`).
// Skipped, with the reason, where pcscd or vpcd is missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "pcscd_fixture.h"
#include "setup_skip.h"
#include "token_holder.h"
#include "trace_masking_check.h"
#include "transport_calls.h"
#include "vexakey/tokensim/image_file.h"
#include "UTCommand.h"

extern char** environ;

namespace {

using namespace transport_test;
using namespace std::chrono_literals;
using test_support::PcscdWithVirtualReaders;

const vexakey::tokensim::Serial kSerial = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};

uint32_t StateOf(const std::string& reader) {
  uint32_t state = 0;
  EXPECT_EQ(UTGetDevState(reader.c_str(), &state), UTC_OK);
  return state;
}

class PcscTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pcscd.skip_reason().empty()) return test_support::SkipForMissingSetup(pcscd.skip_reason());
  }
  // A blank token of the model in the reader.
  std::filesystem::path Insert(const std::string& name, int slot, int model = 2, bool answer61xx = false) {
    const auto path = pcscd.Store(name, vexakey::tokensim::MakeBlankToken(model, kSerial, answer61xx));
    pcscd.Insert(path, slot);
    return path;
  }
  UTC_HANDLE Connect(int slot) {
    UTC_HANDLE handle = nullptr;
    EXPECT_EQ(UTConnectDev(PcscdWithVirtualReaders::ReaderName(slot).c_str(), &handle), UTC_OK);
    return handle;
  }

  PcscdWithVirtualReaders pcscd;
};

TEST_F(PcscTransport, VirtualReadersAreListedAndTheirStateFollowsTheCard) {
  const auto readers = ListedReaders();
  ASSERT_EQ(readers.size(), 2u);
  EXPECT_EQ(readers[0], "Virtual PCD 00 00");
  EXPECT_EQ(readers[1], "Virtual PCD 00 01");
  EXPECT_EQ(StateOf(readers[0]), UTC_STATE_EMPTY);
  Insert("alice", 0);
  EXPECT_EQ(StateOf(readers[0]), UTC_STATE_PRESENT);
  EXPECT_EQ(StateOf(readers[1]), UTC_STATE_EMPTY);
  pcscd.Remove(0);
  EXPECT_EQ(StateOf(readers[0]), UTC_STATE_EMPTY);
  uint32_t state = 0;
  EXPECT_EQ(UTGetDevState("No Such Reader 0", &state), UTC_E_UNKNOWN_READER);
}

TEST_F(PcscTransport, ConnectFailuresHaveTheSameStatusesAsTheSimulation) {
  UTC_HANDLE handle = nullptr;
  EXPECT_EQ(UTConnectDev(PcscdWithVirtualReaders::ReaderName(0).c_str(), &handle), UTC_E_NO_SMARTCARD);
  EXPECT_EQ(UTConnectDev("No Such Reader 0", &handle), UTC_E_UNKNOWN_READER);
  EXPECT_EQ(UTConnectDev(nullptr, &handle), UTC_E_INVALID_PARAMETER);
  EXPECT_EQ(UTDisconnectDev(reinterpret_cast<UTC_HANDLE>(0x1234)), UTC_E_INVALID_HANDLE);
}

// The serial comes from the chip's GET DATA tag 0x01, also from a chip that holds its
// answers back with 61xx.
TEST_F(PcscTransport, SerialAndAtrComeFromTheToken) {
  for (const bool answer61xx : {false, true}) {
    const std::string name = answer61xx ? "held" : "plain";
    Insert(name, 0, 3, answer61xx);
    UTC_HANDLE handle = Connect(0);
    uint8_t serial[8] = {};
    ASSERT_EQ(UTGetSerialNum(handle, serial), UTC_OK) << name;
    EXPECT_EQ(Bytes(serial, serial + 8), Bytes(kSerial.begin(), kSerial.end())) << name;
    uint8_t atr[64];
    uint32_t length = sizeof atr;
    ASSERT_EQ(UTGetATR(handle, atr, &length), UTC_OK);
    EXPECT_EQ(Bytes(atr, atr + length), vexakey::tokensim::AtrForModel(3));
    length = 4;
    EXPECT_EQ(UTGetATR(handle, atr, &length), UTC_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(UTDisconnectDev(handle), UTC_OK);
    EXPECT_EQ(UTDisconnectDev(handle), UTC_E_INVALID_HANDLE);
    pcscd.Remove(0);
  }
}

TEST_F(PcscTransport, StatusWordIsSplitOffAnd61xxComesBackUnchanged) {
  Insert("alice", 0, 2);
  Insert("bob", 1, 2, /*answer61xx=*/true);
  UTC_HANDLE plain = Connect(0);
  const struct {
    Bytes command;
    uint32_t sw;
  } refusals[] = {{{0x00, 0x7E, 0x00, 0x00}, 0x6D00}, {{0xFF, 0x84, 0x00, 0x00, 0x08}, 0x6E00}};
  for (const auto& refusal : refusals) {
    const Answer answer = Send(plain, refusal.command);
    EXPECT_EQ(answer.status, UTC_OK);
    EXPECT_EQ(answer.sw, refusal.sw);
    EXPECT_TRUE(answer.data.empty());
  }
  const Answer challenge = Send(plain, kGetChallenge);
  EXPECT_EQ(challenge.sw, 0x9000u);
  EXPECT_EQ(challenge.data.size(), 8u);
  EXPECT_EQ(Send(plain, kGetChallenge, 4).status, UTC_E_INSUFFICIENT_BUFFER);

  UTC_HANDLE held = Connect(1);
  const Answer announced = Send(held, kGetChallenge);
  EXPECT_EQ(announced.sw, 0x6108u);
  EXPECT_TRUE(announced.data.empty());
  const Answer fetched = Send(held, {0x00, 0xC0, 0x00, 0x00, 0x08});
  EXPECT_EQ(fetched.sw, 0x9000u);
  EXPECT_EQ(fetched.data.size(), 8u);
  EXPECT_EQ(Send(held, {0x00, 0xC0, 0x00, 0x00, 0x08}).sw, 0x6985u);  // nothing left

  // A reset loses what the chip held back, and gives the answer-to-reset.
  EXPECT_EQ(Send(held, kGetChallenge).sw, 0x6108u);
  uint8_t atr[64];
  uint32_t length = sizeof atr;
  ASSERT_EQ(UTReset(held, atr, &length), UTC_OK);
  EXPECT_EQ(Bytes(atr, atr + length), vexakey::tokensim::AtrForModel(2));
  EXPECT_EQ(Send(held, {0x00, 0xC0, 0x00, 0x00, 0x08}).sw, 0x6985u);
  UTDisconnectDev(plain);
  UTDisconnectDev(held);
}

TEST_F(PcscTransport, InsertionAndRemovalAreReportedFromPcscd) {
  const auto image = pcscd.Store("alice", vexakey::tokensim::MakeBlankToken(2, kSerial, false));
  CallbackLog log;
  const std::string reader = PcscdWithVirtualReaders::ReaderName(1);
  ASSERT_EQ(UTSetDevChgFunc(reader.c_str(), CallbackLog::Arrival, CallbackLog::Removal, &log, 0), UTC_OK);
  for (int round = 1; round <= 2; ++round) {
    pcscd.Insert(image, 1);
    EXPECT_TRUE(WaitFor(log.arrivals, round, 1000ms)) << "insertion " << round;
    pcscd.Remove(1);
    EXPECT_TRUE(WaitFor(log.removals, round, 1000ms)) << "removal " << round;
  }
  EXPECT_TRUE(log.on_other_thread);

  // A card in another reader is not this reader's business; an unregistered pair is
  // never called.
  pcscd.Insert(image, 0);
  ASSERT_EQ(UTSetDevChgFunc(reader.c_str(), nullptr, nullptr, nullptr, 0), UTC_OK);
  pcscd.Insert(pcscd.Store("bob", vexakey::tokensim::MakeBlankToken(2, kSerial, false)), 1);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(log.arrivals.load(), 2);
  EXPECT_EQ(log.removals.load(), 2);
  EXPECT_EQ(UTSetDevChgFunc("No Such Reader 0", CallbackLog::Arrival, CallbackLog::Removal, &log, 0),
            UTC_E_UNKNOWN_READER);
}

// pcscd stopped takes the card with it; a new pcscd brings it back (the card's player
// connects to it by itself), and the watch carries on without registering again.
TEST_F(PcscTransport, WatchOutlivesARestartOfPcscd) {
  Insert("alice", 0);
  CallbackLog log;
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  ASSERT_EQ(UTSetDevChgFunc(reader.c_str(), CallbackLog::Arrival, CallbackLog::Removal, &log, 0), UTC_OK);
  pcscd.Restart();
  EXPECT_TRUE(WaitFor(log.removals, 1, 3000ms));
  EXPECT_TRUE(WaitFor(log.arrivals, 1, 5000ms));
  EXPECT_EQ(StateOf(reader), UTC_STATE_PRESENT);
  UTC_HANDLE handle = Connect(0);
  EXPECT_EQ(Send(handle, kGetChallenge).sw, 0x9000u);
  UTDisconnectDev(handle);
  EXPECT_EQ(UTSetDevChgFunc(reader.c_str(), nullptr, nullptr, nullptr, 0), UTC_OK);
}

// A USB key is a reader of its own: pulled out, its reader vanishes; plugged in, one
// appears. The pair registered under the notification name hears of both, whatever
// readers were there when it was registered.
TEST_F(PcscTransport, ReadersThatComeAndGoAreReportedUnderTheNotificationName) {
  Insert("alice", 0);
  CallbackLog log;
  ASSERT_EQ(UTSetDevChgFunc(UTC_READER_NOTIFICATION, CallbackLog::Arrival, CallbackLog::Removal, &log, 0), UTC_OK);
  pcscd.RestartWithoutReaders();
  EXPECT_TRUE(WaitFor(log.removals, 1, 3000ms)) << "the readers vanished";
  EXPECT_TRUE(ListedReaders().empty());
  uint32_t state = 0;
  EXPECT_EQ(UTGetDevState(PcscdWithVirtualReaders::ReaderName(0).c_str(), &state), UTC_E_UNKNOWN_READER);
  EXPECT_EQ(log.arrivals.load(), 0);

  pcscd.Restart();
  EXPECT_TRUE(WaitFor(log.arrivals, 1, 5000ms)) << "the readers appeared";
  EXPECT_EQ(ListedReaders(), (std::vector<std::string>{PcscdWithVirtualReaders::ReaderName(0),
                                                       PcscdWithVirtualReaders::ReaderName(1)}));
  ASSERT_TRUE(pcscd.WaitForCard(0, true)) << "the key came back with its reader";
  EXPECT_TRUE(log.on_other_thread);
  EXPECT_EQ(UTSetDevChgFunc(UTC_READER_NOTIFICATION, nullptr, nullptr, nullptr, 0), UTC_OK);
}

// pcscd's transactions: a second process waits while the first keeps the token (pcscd
// already holds up its connect), then takes its turn; a plain command waits the same way.
TEST_F(PcscTransport, TwoProcessesTakeTurnsWithTheToken) {
  Insert("alice", 0);
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  TokenHolder holder(reader);
  ASSERT_EQ(holder.ReadLine(5s), "held");

  UTC_HANDLE handle = nullptr;
  auto take = std::async(std::launch::async, [&] {
    UTC_STATUS status = UTConnectDev(reader.c_str(), &handle);
    return status == UTC_OK ? UTBeginTransaction(handle) : status;
  });
  EXPECT_EQ(take.wait_for(400ms), std::future_status::timeout) << "the token is the other process's";
  holder.Release();
  EXPECT_EQ(holder.exit_code(), 0);
  ASSERT_EQ(take.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(take.get(), UTC_OK);
  EXPECT_EQ(Send(handle, kGetChallenge).sw, 0x9000u);

  // Now this process holds it: another one waits until it is given back.
  TokenHolder second(reader);
  EXPECT_EQ(second.ReadLine(400ms), "");
  EXPECT_EQ(UTEndTransaction(handle), UTC_OK);
  EXPECT_EQ(UTEndTransaction(handle), UTC_E_NOT_TRANSACTED);
  EXPECT_EQ(second.ReadLine(3s), "held");
  auto command = std::async(std::launch::async, [&] { return Send(handle, kGetChallenge); });
  EXPECT_EQ(command.wait_for(400ms), std::future_status::timeout) << "a plain command waits too";
  second.Release();
  ASSERT_EQ(command.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(command.get().sw, 0x9000u);
  UTDisconnectDev(handle);
}

// A program that keeps the token does not hold this one up for longer than the
// transaction time-out: not in the connect, not in a transaction's begin, not in a plain
// command. What was given up on leaves nothing behind once the token is free again.
TEST_F(PcscTransport, WaitsForATokenAnotherProgramHoldsEndAtTheTimeOut) {
  Insert("alice", 0);
  const std::string reader = PcscdWithVirtualReaders::ReaderName(0);
  const test_support::ScopedEnv limit("VEXAKEY_TRANSACTION_TIMEOUT_MS", "300");
  UTC_HANDLE early = Connect(0);  // connected before the other program took the token
  TokenHolder commander(reader, "command");
  ASSERT_EQ(commander.ReadLine(5s), "connected");
  TokenHolder holder(reader);
  ASSERT_EQ(holder.ReadLine(5s), "held");
  // A program whose first PC/SC call was the transport's sends a plain command and asks
  // for the ATR.
  commander.Say("go");
  const std::string command_status = commander.ReadLine(3s);

  UTC_HANDLE late = nullptr;
  auto connect = std::async(std::launch::async, [&] { return UTConnectDev(reader.c_str(), &late); });
  auto begin = std::async(std::launch::async, [&] { return UTBeginTransaction(early); });
  const bool connect_ended = connect.wait_for(3s) == std::future_status::ready;
  const bool begin_ended = begin.wait_for(3s) == std::future_status::ready;
  holder.Release();  // lets calls that wait without a limit end too
  const UTC_STATUS connected = connect.get(), begun = begin.get();
  if (connected == UTC_OK) UTDisconnectDev(late);
  if (begun == UTC_OK) UTEndTransaction(early);  // a begin that waited on took the token
  commander.Release();
  EXPECT_TRUE(connect_ended) << "the connect waited past its limit";
  EXPECT_TRUE(begin_ended) << "the begin waited past its limit";
  EXPECT_EQ(connected, UTC_E_TIMEOUT);
  EXPECT_EQ(begun, UTC_E_TIMEOUT);
  EXPECT_EQ(command_status, "0x8010000A 0x8010000A") << "a plain command and the ATR wait, up to the limit";
  EXPECT_EQ(holder.exit_code(), 0);
  EXPECT_EQ(commander.exit_code(), 0);

  // Free again: this connection takes its turn, and after it another program does.
  ASSERT_EQ(UTBeginTransaction(early), UTC_OK);
  EXPECT_EQ(Send(early, kGetChallenge).sw, 0x9000u);
  EXPECT_EQ(UTEndTransaction(early), UTC_OK);
  EXPECT_EQ(UTDisconnectDev(early), UTC_OK);
  TokenHolder next(reader);
  EXPECT_EQ(next.ReadLine(3s), "held");
}

TEST_F(PcscTransport, TokenPulledMidJobFailsCleanlyAndKeepsItsImage) {
  const auto path = Insert("alice", 0);
  const Bytes image_before = pcscd.ImageBytes("alice");
  UTC_HANDLE handle = Connect(0);
  ASSERT_EQ(UTBeginTransaction(handle), UTC_OK);
  ASSERT_EQ(Send(handle, kGetChallenge).sw, 0x9000u);

  pcscd.Pull(0);
  EXPECT_EQ(Send(handle, kGetChallenge).status, UTC_W_REMOVED_CARD);
  uint8_t atr[64];
  uint32_t length = sizeof atr;
  EXPECT_EQ(UTGetATR(handle, atr, &length), UTC_W_REMOVED_CARD);
  EXPECT_EQ(UTEndTransaction(handle), UTC_W_REMOVED_CARD);

  // Put back, the old connection stays dead: the token was reset by the removal.
  pcscd.Insert(path, 0);
  EXPECT_EQ(Send(handle, kGetChallenge).status, UTC_W_REMOVED_CARD);
  EXPECT_EQ(UTDisconnectDev(handle), UTC_OK);
  EXPECT_EQ(pcscd.ImageBytes("alice"), image_before);

  UTC_HANDLE again = Connect(0);
  EXPECT_EQ(UTBeginTransaction(again), UTC_OK);  // the pulled connection's transaction is gone
  EXPECT_EQ(Send(again, kGetChallenge).sw, 0x9000u);
  UTEndTransaction(again);
  UTDisconnectDev(again);
}

TEST_F(PcscTransport, TraceIsMaskedAsForEveryBackEnd) {
  Insert("alice", 0);
  test_support::ExpectMaskedTrace(PcscdWithVirtualReaders::ReaderName(0));
}

}  // namespace
