// The transport's status names, against the statuses UTCommand.h defines: read from the
// header's text, so a status added there without a name (or under another) fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "UTCStatusName.h"

namespace {

TEST(TransportStatusName, EveryStatusOfTheHeaderByItsOwnName) {
  std::ifstream header(UTCOMMAND_HEADER);
  ASSERT_TRUE(header) << UTCOMMAND_HEADER;
  const std::regex define(R"(^#define (UTC_(OK|[EFW]_[A-Z_]+)) +(0x[0-9A-Fa-f]+|0)u\b)");
  std::set<std::string> read;
  for (std::string line; std::getline(header, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, define)) continue;
    const auto status = static_cast<UTC_STATUS>(std::stoul(match[3].str(), nullptr, 0));
    const char* name = UTC_StatusName(status);
    EXPECT_STREQ(name ? name : "(none)", match[1].str().c_str()) << line;
    read.insert(match[1].str());
  }
  // The header is read as it is written: a change of its form must not empty the test.
  for (const char* known : {"UTC_OK", "UTC_E_TIMEOUT", "UTC_F_COMM_ERROR", "UTC_W_REMOVED_CARD"}) {
    EXPECT_TRUE(read.contains(known)) << known << " was not read from " << UTCOMMAND_HEADER;
  }
}

TEST(TransportStatusName, StatusesTheHeaderDoesNotNameHaveNone) {
  for (const UTC_STATUS status : {0x80100002u, 0x8010006Au, 0x80106A82u, 87u}) {
    EXPECT_EQ(UTC_StatusName(status), nullptr) << std::hex << status;
  }
}

}  // namespace
