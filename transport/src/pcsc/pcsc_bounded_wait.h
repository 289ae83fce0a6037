// pcscd itself never gives up on a token another program holds: a connect waits while
// that program has the token in a transaction, and a transaction's begin waits until it
// ends. Such a call runs here on a thread of its own, and the caller stops waiting after
// the limit; a call given up on that still succeeds later is undone when it returns, so
// no transaction or connection is left behind.
#pragma once

#include <winscard.h>

#include <chrono>
#include <functional>

namespace vexakey::transport {

// The call's status, or SCARD_E_TIMEOUT once `limit` has passed without it. `undo`
// runs (on the call's thread) for a call that succeeded after the caller gave up. The
// two must keep what they use alive themselves: the caller may be gone by then.
LONG WithinLimit(std::function<LONG()> call, std::function<void()> undo, std::chrono::milliseconds limit);

}  // namespace vexakey::transport