// The simulated transport through its C interface, as the token library uses it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "sim_tokens.h"
#include "temp_dir.h"
#include "token_holder.h"
#include "trace_file.h"
#include "trace_masking_check.h"
#include "transport_calls.h"
#include "UTCommand.h"

// Drives a simulated token reader and checks what a client sees: reader listing, connecting,
// commands, arrival and removal callbacks, transactions between processes, and the trace. Tests
// create token images through their own SimTokens, insert and remove them by reader index, and
// pass the reader names it gives to the transport calls. A failure of the transport shows in the
// returned status, while a refusal by the chip comes back as a status word beside UTC_OK. The
// transaction test also starts a second process, which competes for the same token.
extern char** environ;

namespace {

using test_support::ScopedEnv;
using test_support::SimTokens;
using namespace transport_test;
using namespace std::chrono_literals;

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. After a
// failed connect the calling test therefore goes on with whatever handle was left here.
UTC_HANDLE Connect(const std::string& reader) {
  UTC_HANDLE handle = nullptr;
  EXPECT_EQ(UTConnectDev(reader.c_str(), &handle), UTC_OK);
  return handle;
}

TEST(SimReaders, TwoReadersByDefaultEndingInZeroAndOne) {
  SimTokens sim;
  const auto readers = ListedReaders();
  ASSERT_EQ(readers.size(), 2u);
  EXPECT_EQ(readers[0].back(), '0');
  EXPECT_EQ(readers[1].back(), '1');
  for (const auto& name : readers) EXPECT_LE(name.size(), size_t{UTC_MAX_READER_NAME});
}

TEST(SimReaders, SlotCountIsConfigurableAndShortBufferReportsSize) {
  SimTokens sim(4);
  EXPECT_EQ(ListedReaders().size(), 4u);
  uint32_t needed = 0;
  // A null buffer asks only for the size. The short-buffer call below must report the same number,
  // so that a client can allocate from either answer and try again.
  UTListReaders(nullptr, &needed, nullptr);
  char small[8];
  uint32_t length = sizeof small;
  EXPECT_EQ(UTListReaders(small, &length, nullptr), UTC_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, needed);
}

TEST(SimReaders, StateFollowsInsertionAndRemoval) {
  SimTokens sim;
  uint32_t state = 0;
  ASSERT_EQ(UTGetDevState(sim.ReaderName(0).c_str(), &state), UTC_OK);
  EXPECT_EQ(state, UTC_STATE_EMPTY);
  sim.CreateInserted("alice", 0);
  ASSERT_EQ(UTGetDevState(sim.ReaderName(0).c_str(), &state), UTC_OK);
  EXPECT_EQ(state, UTC_STATE_PRESENT);
  sim.Remove(0);
  ASSERT_EQ(UTGetDevState(sim.ReaderName(0).c_str(), &state), UTC_OK);
  EXPECT_EQ(state, UTC_STATE_EMPTY);
  EXPECT_EQ(UTGetDevState("No Such Reader 0", &state), UTC_E_UNKNOWN_READER);
}

TEST(SimConnect, FailuresHaveTheirOwnStatus) {
  SimTokens sim;
  UTC_HANDLE handle = nullptr;
  EXPECT_EQ(UTConnectDev(sim.ReaderName(0).c_str(), &handle), UTC_E_NO_SMARTCARD);
  EXPECT_EQ(UTConnectDev("No Such Reader 0", &handle), UTC_E_UNKNOWN_READER);
  EXPECT_EQ(UTConnectDev(nullptr, &handle), UTC_E_INVALID_PARAMETER);
  // No connection ever returned this value. The transport has to answer with a status, since
  // following it as a pointer would bring down the whole test process.
  EXPECT_EQ(UTDisconnectDev(reinterpret_cast<UTC_HANDLE>(0x1234)), UTC_E_INVALID_HANDLE);
}

TEST(SimConnect, DamagedImageIsRefusedNotFatal) {
  SimTokens sim;
  const auto path = sim.CreateInserted("alice", 0);
  Bytes bytes = sim.ImageBytes("alice");
  // XOR with 0xFF changes the byte whatever its value, and the file keeps its length, so the
  // connect must notice damaged content rather than a short file.
  bytes[bytes.size() / 2] ^= 0xFF;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  UTC_HANDLE handle = nullptr;
  EXPECT_EQ(UTConnectDev(sim.ReaderName(0).c_str(), &handle), UTC_E_CARD_UNREADABLE);
}

TEST(SimConnect, SerialAndAtrComeFromTheToken) {
  SimTokens sim;
  // Eight different serial bytes, so a copy that is cut short or out of order shows up. Create
  // does not place the token in a reader; the Insert below does.
  sim.Create("alice", 3, false, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
  sim.Insert("alice", 1);
  UTC_HANDLE handle = Connect(sim.ReaderName(1));
  uint8_t serial[8] = {};
  ASSERT_EQ(UTGetSerialNum(handle, serial), UTC_OK);
  EXPECT_EQ(Bytes(serial, serial + 8), (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
  uint8_t atr[64];
  uint32_t length = sizeof atr;
  ASSERT_EQ(UTGetATR(handle, atr, &length), UTC_OK);
  EXPECT_EQ(Bytes(atr, atr + length), vexakey::tokensim::AtrForModel(3));
  // The length is in/out: the call above replaced the capacity with the size of the answer, so it
  // is set again, this time too small.
  length = 4;
  EXPECT_EQ(UTGetATR(handle, atr, &length), UTC_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(UTDisconnectDev(handle), UTC_OK);
  // The first disconnect ends the handle's life, so the same value is now as unknown as one never
  // issued.
  EXPECT_EQ(UTDisconnectDev(handle), UTC_E_INVALID_HANDLE);
}

TEST(SimTransmit, ChipAnswersWithStatusWords) {
  SimTokens sim;
  sim.CreateInserted("alice", 0);
  UTC_HANDLE handle = Connect(sim.ReaderName(0));
  struct Case {
    Bytes command;
    uint32_t sw;
  } cases[] = {
      {{0x00, 0x7E, 0x00, 0x00}, 0x6D00},  // instruction the chip does not have
      {{0xFF, 0x84, 0x00, 0x00, 0x08}, 0x6E00},  // unknown class
      {{0x00, 0x84}, 0x6700},              // too short to be a command
  };
  for (const Case& c : cases) {
    const Answer answer = Send(handle, c.command);
    // The exchange itself worked, so the status stays UTC_OK and the refusal is only in sw. The
    // token library turns such a word into its own code, for example 0x6D00 into 0x80106D00.
    EXPECT_EQ(answer.status, UTC_OK);
    EXPECT_EQ(answer.sw, c.sw);
    EXPECT_TRUE(answer.data.empty());
  }
  const Answer challenge = Send(handle, kGetChallenge);
  EXPECT_EQ(challenge.sw, 0x9000u);
  EXPECT_EQ(challenge.data.size(), 8u);
  // With room for only 4 of the 8 challenge bytes, it is the transport that fails, not the chip,
  // so the error is in the status.
  EXPECT_EQ(Send(handle, kGetChallenge, 4).status, UTC_E_INSUFFICIENT_BUFFER);
  UTDisconnectDev(handle);
}

TEST(SimTransmit, TokenConfiguredFor61xxHoldsDataForGetResponse) {
  SimTokens sim;
  sim.CreateInserted("t0", 0, 2, /*answer61xx=*/true);
  UTC_HANDLE handle = Connect(sim.ReaderName(0));
  const Answer announced = Send(handle, kGetChallenge);
  // In a 61xx word the low byte counts the bytes waiting: 0x6108 announces 8, which the GET
  // RESPONSE below asks for with its last byte, 0x08.
  EXPECT_EQ(announced.sw, 0x6108u);
  EXPECT_TRUE(announced.data.empty());
  const Answer fetched = Send(handle, {0x00, 0xC0, 0x00, 0x00, 0x08});
  EXPECT_EQ(fetched.sw, 0x9000u);
  EXPECT_EQ(fetched.data.size(), 8u);
  EXPECT_EQ(Send(handle, {0x00, 0xC0, 0x00, 0x00, 0x08}).sw, 0x6985u);  // nothing left
  UTDisconnectDev(handle);
}

TEST(SimDeviceChanges, InsertionAndRemovalAreReportedWithinOneSecond) {
  SimTokens sim;
  sim.Create("alice");
  CallbackLog log;
  // The log's address is handed back to the callbacks as their user value, so the pair must be
  // unregistered before the log goes out of scope.
  ASSERT_EQ(UTSetDevChgFunc(sim.ReaderName(1).c_str(), CallbackLog::Arrival, CallbackLog::Removal, &log, 0), UTC_OK);

  sim.Insert("alice", 1);
  EXPECT_TRUE(WaitFor(log.arrivals, 1, 1000ms));
  sim.Remove(1);
  EXPECT_TRUE(WaitFor(log.removals, 1, 1000ms));
  EXPECT_TRUE(log.on_other_thread);

  // A token in another reader is not this reader's business; an unregistered pair is never called.
  sim.Insert("alice", 0);
  ASSERT_EQ(UTSetDevChgFunc(sim.ReaderName(1).c_str(), nullptr, nullptr, nullptr, 0), UTC_OK);
  sim.Remove(0);
  sim.Insert("alice", 1);
  // A callback that must not come gives nothing to wait for, so the test allows a fixed time and
  // then checks that both counts still stand at 1.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(log.arrivals.load(), 1);
  EXPECT_EQ(log.removals.load(), 1);
  EXPECT_EQ(UTSetDevChgFunc("No Such Reader 0", CallbackLog::Arrival, CallbackLog::Removal, &log, 0),
            UTC_E_UNKNOWN_READER);
}

// The folders are watched: a change is seen at once, not at the next poll (here the
// slowest allowed, one second), so an idle client reads no folder. Several rounds, so a
// monitor that only polls cannot pass by luck.
TEST(SimDeviceChanges, ChangesAreSeenAtOnceNotAtTheNextPoll) {
  SimTokens sim;
  const std::filesystem::path image = sim.Create("alice");
  ASSERT_EQ(UTSetDevChgFuncParam(1000, 0, 0, 0), UTC_OK);
  CallbackLog log;
  ASSERT_EQ(UTSetDevChgFunc(sim.ReaderName(0).c_str(), CallbackLog::Arrival, CallbackLog::Removal, &log, 0), UTC_OK);
  // Well below the 1000 ms poll. A monitor that only polls and happens to catch one change at its
  // tick would look again about a second later, and miss the next 300 ms wait.
  constexpr auto kAtOnce = 300ms;
  for (int round = 1; round <= 3; ++round) {
    sim.Insert("alice", 0);
    // The counts are never reset, so round 2 waits for a total of 2. After three rounds the
    // insertion that follows the loop is number 4.
    EXPECT_TRUE(WaitFor(log.arrivals, round, kAtOnce)) << "insertion " << round;
    sim.Remove(0);
    EXPECT_TRUE(WaitFor(log.removals, round, kAtOnce)) << "removal " << round;
  }
  // The token's image deleted while it sits in the reader: that is a removal too.
  sim.Insert("alice", 0);
  ASSERT_TRUE(WaitFor(log.arrivals, 4, kAtOnce));
  std::filesystem::remove(image);
  EXPECT_TRUE(WaitFor(log.removals, 4, kAtOnce));
  EXPECT_EQ(UTSetDevChgFunc(sim.ReaderName(0).c_str(), nullptr, nullptr, nullptr, 0), UTC_OK);
}

TEST(SimTransaction, SecondProcessWaitsThenTimesOutThenGetsTheToken) {
  SimTokens sim;
  sim.CreateInserted("alice", 0);
  // Set before any holder starts, because TokenHolder passes this process's environment to its
  // child, which then gives up after the same 300 ms.
  ScopedEnv timeout("VEXAKEY_TRANSACTION_TIMEOUT_MS", "300");
  TokenHolder holder(sim.ReaderName(0));
  // Waiting for this line proves that the other process already has its transaction; without it
  // the two would race for the token.
  ASSERT_EQ(holder.ReadLine(30s), "held");

  UTC_HANDLE handle = Connect(sim.ReaderName(0));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(UTBeginTransaction(handle), UTC_E_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  // A plain command waits for the other process's transaction too.
  EXPECT_EQ(Send(handle, kGetChallenge).status, UTC_E_TIMEOUT);

  // Closes the child's standard input, which ends its read loop, and then waits for it to exit.
  // The transaction is therefore already given back when the next begin is tried.
  holder.Release();
  EXPECT_EQ(holder.exit_code(), 0);
  EXPECT_EQ(UTBeginTransaction(handle), UTC_OK);
  EXPECT_EQ(Send(handle, kGetChallenge).sw, 0x9000u);

  // Now this process holds it: another one waits and gives up.
  TokenHolder second(sim.ReaderName(0));
  // The holder prints this for any failed begin, and exits with 4 instead of waiting for its input
  // to close.
  EXPECT_EQ(second.ReadLine(30s), "timeout");
  EXPECT_EQ(UTEndTransaction(handle), UTC_OK);
  EXPECT_EQ(UTEndTransaction(handle), UTC_E_NOT_TRANSACTED);
  UTDisconnectDev(handle);
}

TEST(SimTransaction, TokenPulledMidJobFailsCleanlyAndKeepsItsImage) {
  SimTokens sim;
  sim.CreateInserted("alice", 0);
  const Bytes image_before = sim.ImageBytes("alice");
  UTC_HANDLE handle = Connect(sim.ReaderName(0));
  ASSERT_EQ(UTBeginTransaction(handle), UTC_OK);
  ASSERT_EQ(Send(handle, kGetChallenge).sw, 0x9000u);

  sim.Remove(0);
  EXPECT_EQ(Send(handle, kGetChallenge).status, UTC_W_REMOVED_CARD);
  uint8_t serial[8];
  EXPECT_EQ(UTGetSerialNum(handle, serial), UTC_W_REMOVED_CARD);
  // Ending the transaction reports the removal too, so a client that checks only this last call
  // still learns that its job was cut off.
  EXPECT_EQ(UTEndTransaction(handle), UTC_W_REMOVED_CARD);

  // Put back, the old connection stays dead: the token was reset by the removal.
  sim.Insert("alice", 0);
  EXPECT_EQ(Send(handle, kGetChallenge).status, UTC_W_REMOVED_CARD);
  // A dead connection must still be closed by its owner, and closing it succeeds although the
  // other calls on the handle fail.
  EXPECT_EQ(UTDisconnectDev(handle), UTC_OK);
  EXPECT_EQ(sim.ImageBytes("alice"), image_before);

  UTC_HANDLE again = Connect(sim.ReaderName(0));
  EXPECT_EQ(UTBeginTransaction(again), UTC_OK);  // the pulled connection's transaction is gone
  EXPECT_EQ(Send(again, kGetChallenge).sw, 0x9000u);
  UTEndTransaction(again);
  UTDisconnectDev(again);
}

TEST(SimTrace, CommandsAndAnswersInHexWithPinDataHidden) {
  SimTokens sim;
  sim.CreateInserted("alice", 0);
  test_support::ExpectMaskedTrace(sim.ReaderName(0));
}

// A failed call's trace line names its status beside the number.
TEST(SimTrace, FailedCallsNameTheirStatus) {
  SimTokens sim;
  sim.CreateInserted("alice", 1);
  // Reader 0 stays empty for the first case; reader 1 holds the token that the last case pulls
  // out.
  const std::string empty = sim.ReaderName(0), held = sim.ReaderName(1);
  UTC_HANDLE handle = nullptr;
  const struct {
    std::function<void()> fail;
    std::string line;
  } cases[] = {
      {[&] { UTConnectDev(empty.c_str(), &handle); },
       "# connect \"" + empty + "\" failed: UTC_E_NO_SMARTCARD (0x8010000C)"},
      {[&] { UTConnectDev("No Such Reader 0", &handle); },
       "# connect \"No Such Reader 0\" failed: UTC_E_UNKNOWN_READER (0x80100009)"},
      {[&] { Send(reinterpret_cast<UTC_HANDLE>(0x1234), kGetChallenge); },
       "# transmit failed: UTC_E_INVALID_HANDLE (0x80100003)"},
      {[&] {
         // Connects inside the case, so its trace can hold other lines beside the failure; the
         // check below therefore searches all lines instead of comparing the whole trace.
         handle = Connect(held);
         sim.Remove(1);
         Send(handle, kGetChallenge);
         UTDisconnectDev(handle);
       },
       "# transmit failed: UTC_W_REMOVED_CARD (0x80100069)"},
  };
  for (const auto& c : cases) {
    // Made anew for each case and before the call that fails, so a line left by an earlier case
    // cannot satisfy a later one.
    test_support::TraceFile trace;
    c.fail();
    const auto lines = trace.Lines();
    // The search compares entire lines, so extra text before or after the expected words fails the
    // case as well.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << "want " << c.line << "\n" << trace.Text();
  }
}

}  // namespace
