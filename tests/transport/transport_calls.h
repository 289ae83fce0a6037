// The transport's C functions as the transport tests call them, whatever the back end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UTCommand.h"

namespace transport_test {

using Bytes = std::vector<std::uint8_t>;

// Asks for 8 random bytes, the last byte being the length expected, so a full answer can be told
// by its size.
inline const Bytes kGetChallenge = {0x00, 0x84, 0x00, 0x00, 0x08};

struct Answer {
  UTC_STATUS status;
  Bytes data;
  uint32_t sw;
};

// The capacity becomes the transport's in/out length, so a small value provokes a short buffer. On
// any failure the data is emptied, leaving no filler zeros that might pass for an answer.
inline Answer Send(UTC_HANDLE handle, const Bytes& command, uint32_t capacity = 256) {
  Bytes response(capacity);
  uint32_t length = capacity, sw = 0;
  const UTC_STATUS status =
      UTTransmit(handle, command.data(), static_cast<uint32_t>(command.size()), response.data(), &length, &sw);
  response.resize(status == UTC_OK ? length : 0);
  return {status, response, sw};
}

inline std::vector<std::string> ListedReaders() {
  uint32_t length = 0;
  EXPECT_EQ(UTListReaders(nullptr, &length, nullptr), UTC_OK);
  std::vector<char> names(length);
  EXPECT_EQ(UTListReaders(names.data(), &length, nullptr), UTC_OK);
  std::vector<std::string> readers;
  // Names follow one another and an empty string closes the list: "A 0", NUL, "A 1", NUL, NUL
  // gives two readers.
  for (const char* p = names.data(); *p; p += std::strlen(p) + 1) readers.emplace_back(p);
  return readers;
}

// Callbacks registered for one reader, counted on the transport's thread.
struct CallbackLog {
  std::atomic<int> arrivals{0}, removals{0};
  std::atomic<bool> on_other_thread{true};
  std::thread::id test_thread = std::this_thread::get_id();

  static int Arrival(void* user) { return Note(user, &CallbackLog::arrivals); }
  static int Removal(void* user) { return Note(user, &CallbackLog::removals); }
  static int Note(void* user, std::atomic<int> CallbackLog::*counter) {
    auto* log = static_cast<CallbackLog*>(user);
    // The flag is stored before the counter goes up, so a test that has seen the count also sees
    // the flag.
    if (std::this_thread::get_id() == log->test_thread) log->on_other_thread = false;
    ++(log->*counter);
    return 0;
  }
};

// Returns true on reaching the value or passing it, so surplus calls need a separate check of the
// count.
inline bool WaitFor(const std::atomic<int>& counter, int value, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (counter.load() < value) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace transport_test
