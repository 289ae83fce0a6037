#include "setup_skip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace test_support {

bool RunsInCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

void SkipForMissingSetup(const std::string& reason, std::source_location where) {
  if (RunsInCi()) {
    GTEST_FAIL_AT(where.file_name(), static_cast<int>(where.line())) << "CI=true, where this is no reason to skip: "
                                                                     << reason;
    return;  // unlike GTEST_FAIL, the _AT form does not return by itself
  }
  GTEST_SKIP() << reason;
}

}  // namespace test_support
