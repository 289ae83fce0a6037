// The system resolver as the Vista tool uses it: IPv4 in dotted form, nothing for no name.
#include <gtest/gtest.h>

#include "vexakey/tunnel/name_resolver.h"

namespace {

using vexakey::tunnel::ResolveIpv4Address;

TEST(NameResolver, GivesTheDottedIpv4Address) {
  const struct {
    const char* name;
    const char* address;
  } cases[] = {
      {"203.0.113.5", "203.0.113.5"},
      {"127.1", "127.0.0.1"},  // the short forms the system reads
      {"localhost", "127.0.0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveIpv4Address(c.name), c.address) << c.name;
  EXPECT_EQ(ResolveIpv4Address(""), std::nullopt);
}

}  // namespace
