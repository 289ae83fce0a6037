// Mounts that only this test process sees: the fault table mounts over the client's
// folders (a full or read-only work folder, a read-only tools or settings folder), so
// its process moves into a mount namespace of its own, whose mounts propagate nowhere,
// before it starts any thread.
#pragma once

#include <string>

namespace e2e {

// Moves this process into a private mount namespace; call while it has one thread.
// "" when done, else why not (the tests that mount then skip with it).
std::string EnterPrivateMounts();

// Why EnterPrivateMounts did not work; "" when it did.
const std::string& PrivateMountsSkipReason();

}  // namespace e2e
