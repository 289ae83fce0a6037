// How long a program waits for a token another program keeps to itself, whatever the
// back end: the simulation's lock, pcscd's transactions and connects.
#pragma once

#include <chrono>

namespace utcommand {

// $VEXAKEY_TRANSACTION_TIMEOUT_MS, default 10 seconds.
std::chrono::milliseconds TransactionTimeout();

}  // namespace utcommand
