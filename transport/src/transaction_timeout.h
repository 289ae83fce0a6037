// How long a program waits for a token another program keeps to itself, whatever the
// back end: the simulation's lock, pcscd's transactions and connects.
#pragma once

#include <chrono>

namespace vexakey::transport {

// $VEXAKEY_TRANSACTION_TIMEOUT_MS, default 10 seconds.
std::chrono::milliseconds TransactionTimeout();

}  // namespace vexakey::transport