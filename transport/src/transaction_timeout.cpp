/*
 * Reads the wait anew from the environment on each call; unset, empty, negative or partly numeric
 * text such as "500ms" gives the default, while 0 is kept.
 */
#include "transaction_timeout.h"

#include <cstdlib>

namespace vexakey::transport {

namespace {
constexpr std::chrono::milliseconds kDefaultTimeout{10000};
}  // namespace

std::chrono::milliseconds TransactionTimeout() {
  const char* text = std::getenv("VEXAKEY_TRANSACTION_TIMEOUT_MS");
  if (!text || !*text) return kDefaultTimeout;
  char* end = nullptr;
  const long long ms = std::strtoll(text, &end, 10);
  if (*end != '\0' || ms < 0) return kDefaultTimeout;
  return std::chrono::milliseconds(ms);
}

}  // namespace vexakey::transport
