// The trace of the transport, checked the same way over every back end: commands and
// answers in hex, with VERIFY and WRITE KEY data and the answer of GET CHALLENGE hidden.
// The token in `reader` answers 6D00 to the first command and gives 8 bytes with 9000
// to the last; the answers in between are not looked at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trace_file.h"
#include "UTCommand.h"

namespace test_support {

inline void ExpectMaskedTrace(const std::string& reader) {
  TraceFile trace;
  UTC_HANDLE handle = nullptr;
  ASSERT_EQ(UTConnectDev(reader.c_str(), &handle), UTC_OK);
  auto send = [&](const std::vector<std::uint8_t>& command) {
    std::uint8_t response[256];
    std::uint32_t length = sizeof response, sw = 0;
    EXPECT_EQ(UTTransmit(handle, command.data(), static_cast<std::uint32_t>(command.size()), response, &length, &sw),
              UTC_OK);
  };
  send({0x00, 0x7E, 0x00, 0x00});
  send({0x00, 0x20, 0x00, 0xF2, 0x06, 0x15, 0x00, 0x00, 0x01, 0x09, 0x42});                // VERIFY
  send({0x80, 0xD4, 0x00, 0x00, 0x07, 0x02, 0x0C, 0x01, 0xFF, 0x0F, 0x0F, 0x77});          // WRITE KEY
  send({0x00, 0x84, 0x00, 0x00, 0x08});                                                    // GET CHALLENGE
  UTDisconnectDev(handle);

  const auto exchanges = trace.Exchanges();
  ASSERT_EQ(exchanges.size(), 8u) << trace.Text();
  EXPECT_EQ(exchanges[0], "> 00 7E 00 00");
  EXPECT_EQ(exchanges[1], "< 6D 00");
  EXPECT_EQ(exchanges[2], "> 00 20 00 F2 06 [6 bytes hidden]");
  EXPECT_EQ(exchanges[4], "> 80 D4 00 00 07 [7 bytes hidden]");
  EXPECT_EQ(exchanges[6], "> 00 84 00 00 08");
  EXPECT_EQ(exchanges[7], "< [8 bytes hidden] 90 00");
  EXPECT_EQ(trace.Text().find("15 00 00 01 09 42"), std::string::npos);
  EXPECT_NE(trace.Text().find("# connect \"" + reader + "\""), std::string::npos);
}

}  // namespace test_support
