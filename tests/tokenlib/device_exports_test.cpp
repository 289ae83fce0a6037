// The device and connection exports of libUTAPI.so against simulated tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sim_tokens.h"
#include "UTAPI.h"

namespace {

using test_support::SimTokens;
using namespace std::chrono_literals;

TEST(ConnectDev, ArgumentsAreCheckedBeforeTheTransport) {
  SimTokens sim;
  UT_HANDLE handle = nullptr;
  EXPECT_EQ(UT_ConnectDev(nullptr, &handle), UT_ERR_PARAM);
  EXPECT_EQ(UT_ConnectDev(sim.ReaderName(0).c_str(), nullptr), UT_ERR_PARAM);
  // 127 characters reach the transport (which knows no such reader); 128 do not.
  EXPECT_EQ(UT_ConnectDev(std::string(127, 'x').c_str(), &handle), 0x80100009u);
  EXPECT_EQ(UT_ConnectDev(std::string(128, 'x').c_str(), &handle), UT_ERR_PARAM);
  // An empty reader: the transport's status, unchanged.
  EXPECT_EQ(UT_ConnectDev(sim.ReaderName(0).c_str(), &handle), 0x8010000Cu);
}

TEST(ConnectDev, TableOf512SlotsAndTheDeviceStaysConnectedWhenFull) {
  SimTokens sim;
  sim.CreateInserted("alice", 0);
  std::vector<UT_HANDLE> handles(512);
  for (UT_HANDLE& handle : handles) ASSERT_EQ(UT_ConnectDev(sim.ReaderName(0).c_str(), &handle), UT_OK);

  UT_HANDLE extra = nullptr;
  EXPECT_EQ(UT_ConnectDev(sim.ReaderName(0).c_str(), &extra), UT_ERR_TABLE_FULL);
  ASSERT_NE(extra, nullptr);
  uint8_t serial[8];
  EXPECT_EQ(UT_GetSerialNum(extra, serial), UT_OK);  // still connected

  // Disconnecting the unrecorded handle finds no slot to clear and returns the transport's 0.
  EXPECT_EQ(UT_DisconnectDev(extra), UT_OK);
  // A second disconnect of it reaches the transport, whose status comes back unchanged.
  EXPECT_EQ(UT_DisconnectDev(extra), 0x80100003u);

  EXPECT_EQ(UT_DisconnectDev(handles.back()), UT_OK);  // frees one slot
  EXPECT_EQ(UT_ConnectDev(sim.ReaderName(0).c_str(), &handles.back()), UT_OK);
  for (UT_HANDLE handle : handles) EXPECT_EQ(UT_DisconnectDev(handle), UT_OK);
}

TEST(DeviceExports, SerialAtrResetAndTransmitPassThrough) {
  SimTokens sim;
  sim.Create("bob", 4, false, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  sim.Insert("bob", 1);
  UT_HANDLE handle = nullptr;
  ASSERT_EQ(UT_ConnectDev(sim.ReaderName(1).c_str(), &handle), UT_OK);

  EXPECT_EQ(UT_GetSerialNum(handle, nullptr), ERROR_INVALID_PARAMETER);
  uint8_t serial[8] = {};
  ASSERT_EQ(UT_GetSerialNum(handle, serial), UT_OK);
  EXPECT_EQ(serial[0], 0x11);
  EXPECT_EQ(serial[7], 0x88);

  uint8_t atr[64];
  uint32_t length = sizeof atr;
  EXPECT_EQ(UT_Reset(handle, nullptr, &length), UT_ERR_PARAM);
  EXPECT_EQ(UT_Reset(handle, atr, nullptr), UT_ERR_PARAM);
  ASSERT_EQ(UT_Reset(handle, atr, &length), UT_OK);
  EXPECT_EQ(std::vector<uint8_t>(atr, atr + length), vexakey::tokensim::AtrForModel(4));

  const uint8_t unknown[] = {0x00, 0x7E, 0x00, 0x00};
  uint8_t response[16];
  uint32_t response_length = sizeof response;
  uint32_t sw = 0;
  ASSERT_EQ(UT_Transmit(handle, unknown, sizeof unknown, response, &response_length, &sw), UT_OK);
  EXPECT_EQ(sw, 0x6D00u);  // not mapped by the raw export

  EXPECT_EQ(UT_BeginTransaction(handle), UT_OK);
  EXPECT_EQ(UT_EndTransaction(handle), UT_OK);
  EXPECT_EQ(UT_DisconnectDev(handle), UT_OK);
}

TEST(DeviceExports, ReaderListStateAndCallbacks) {
  SimTokens sim;
  sim.Create("alice");
  uint32_t length = 0;
  ASSERT_EQ(UT_ListReaders(nullptr, &length, nullptr), UT_OK);
  std::vector<char> names(length);
  ASSERT_EQ(UT_ListReaders(names.data(), &length, nullptr), UT_OK);
  EXPECT_EQ(std::string(names.data()), sim.ReaderName(0));

  static std::atomic<int> arrivals{0};
  arrivals = 0;
  auto arrival = [](void*) -> int {
    ++arrivals;
    return 0;
  };
  auto removal = [](void*) -> int { return 0; };
  ASSERT_EQ(UT_SetDevChgFuncParam(50, 0, 0, 0), UT_OK);
  ASSERT_EQ(UT_SetDevChgFunc(sim.ReaderName(0).c_str(), arrival, removal, nullptr, 0), UT_OK);
  sim.Insert("alice", 0);
  for (int i = 0; i < 100 && arrivals == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(arrivals.load(), 1);
  uint32_t state = 0;
  ASSERT_EQ(UT_GetDevState(sim.ReaderName(0).c_str(), &state), UT_OK);
  EXPECT_EQ(state, UT_DEV_STATE_PRESENT);
  ASSERT_EQ(UT_SetDevChgFunc(sim.ReaderName(0).c_str(), nullptr, nullptr, nullptr, 0), UT_OK);
}

}  // namespace
