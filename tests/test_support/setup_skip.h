// Skips for what a test needs of the machine's setup: a pcscd with vpcd's readers,
// network namespaces, charon, root. Without it a test skips and says why; in CI
// (CI=true) the suite runs as root after scripts/install-deps, so there the same thing
// missing is a fault of the setup, and the test fails with that reason instead.
#pragma once

#include <source_location>
#include <string>

namespace test_support {

// Whether the tests run in CI: CI=true in the environment.
bool RunsInCi();

// Skips the running test with `reason`, or fails it in CI, at the caller's line. From a
// test or its SetUp, which return right after: `return test_support::SkipForMissingSetup(reason);`.
void SkipForMissingSetup(const std::string& reason, std::source_location where = std::source_location::current());

}  // namespace test_support
