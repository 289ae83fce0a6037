// The fallback order on its own: which address or port comes next, and the detail line
// that says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fallback.h"
#include "vexakey/host/host_state.h"

namespace vexakey::connection {
namespace {

// Every choice the order makes from a start position until nothing is left, with the
// pass in between moving the interface index to the slot it then uses.
std::vector<std::string> WholeOrder(FallbackPosition position, const WanSlots& wan,
                                    const host::LocalAddressTable& locals) {
  std::vector<std::string> lines;
  // The position is this function's own copy, so the caller's stays as it was. The loop ends when
  // TakeFallback has no choice left.
  while (const auto line = TakeFallback(position, wan, locals)) {
    lines.push_back(*line);
    // TakeFallback names the next filled slot but may leave the index on an empty one before it.
    // With slots 1, 2 and 4 filled, the index would rest on 3 after the "4th" line; this moves it
    // to 4, as a real pass does.
    const auto slot = FirstNonEmptySlot(wan, position.interface_index, position.interface_count);
    if (slot) position.interface_index = *slot;
  }
  return lines;
}

// An empty list gives an empty table, which leaves local addresses out of the order. A test that
// passes addresses also sets local_count to match.
host::LocalAddressTable Locals(std::vector<std::string> addresses) {
  host::LocalAddressTable table;
  for (const std::string& address : addresses) table.Append(address);
  return table;
}

TEST(Fallback, WanSlotsOneAndThreeNameTheThirdAndSkipTheSecond) {
  const WanSlots wan = {"10.0.0.1", "", "10.0.0.3", ""};
  // The count is the highest filled slot number, 3 here, and not the number of filled slots, which
  // is 2.
  FallbackPosition position{.interface_count = HighestNonEmptySlot(wan)};
  ASSERT_EQ(position.interface_count, 3);
  EXPECT_EQ(TakeFallback(position, wan, Locals({})), "Try link by next(3rd) connection interface.");
  EXPECT_EQ(position.interface_index, 2);  // the pass then moves on to the first non-empty slot
  EXPECT_EQ(FirstNonEmptySlot(wan, position.interface_index, position.interface_count), 3);
}

TEST(Fallback, TwoLocalAddressesThenTheOtherPortWithBoth) {
  const WanSlots wan = {"10.0.0.1", "", "", ""};
  const host::LocalAddressTable locals = Locals({"192.168.1.7", "172.16.0.9"});
  FallbackPosition position{.local_count = 2, .interface_count = 1};
  // The starting combination has no line of its own, so three lines stand for four tries: two
  // addresses on each of two ports. Changing the port goes back to the first address.
  EXPECT_EQ(WholeOrder(position, wan, locals),
            (std::vector<std::string>{"Try link by next Local IP address. (172.16.0.9)", "Try link by port 10443.",
                                      "Try link by next Local IP address. (172.16.0.9)"}));
}

TEST(Fallback, PortsAlternateOnceFromWhereTheProfileStarted) {
  struct Case {
    std::string profile_port;
    std::string next;
  };
  // 443 and 10443 lead to each other, while a port outside the pair, such as 8443, leads to 443.
  for (const Case& c : {Case{"443", "10443"}, Case{"10443", "443"}, Case{"8443", "443"}}) {
    FallbackPosition position{.interface_count = 1, .port = c.profile_port};
    EXPECT_EQ(TakeFallback(position, {"10.0.0.1", "", "", ""}, Locals({})), "Try link by port " + c.next + ".");
    EXPECT_EQ(position.port, c.next);
    EXPECT_TRUE(position.port_changed);
    // One change of port is the limit: after 8443 has become 443, 10443 is not offered.
    EXPECT_EQ(TakeFallback(position, {"10.0.0.1", "", "", ""}, Locals({})), std::nullopt) << c.profile_port;
  }
}

TEST(Fallback, EverySlotAndPortInOrderThenNothing) {
  const WanSlots wan = {"a", "b", "", "d"};
  FallbackPosition position{.interface_count = HighestNonEmptySlot(wan)};
  // Three filled slots on two ports make six tries; the first is the start itself, which leaves
  // five lines. The port line also stands for slot 1 on the new port.
  EXPECT_EQ(WholeOrder(position, wan, Locals({})),
            (std::vector<std::string>{"Try link by next(2nd) connection interface.",
                                      "Try link by next(4th) connection interface.", "Try link by port 10443.",
                                      "Try link by next(2nd) connection interface.",
                                      "Try link by next(4th) connection interface."}));
}

TEST(Fallback, NothingLeftLeavesThePositionAlone) {
  // Every choice is used up: both indexes equal their counts and the port has already changed.
  FallbackPosition position{.local_index = 2, .local_count = 2, .interface_index = 1, .interface_count = 1,
                            .port_try = 2, .port_changed = true, .port = "10443"};
  const FallbackPosition before = position;
  EXPECT_EQ(TakeFallback(position, {"a", "", "", ""}, Locals({"1.1.1.1", "2.2.2.2"})), std::nullopt);
  EXPECT_EQ(position.local_index, before.local_index);
  EXPECT_EQ(position.port, before.port);
}

}  // namespace
}  // namespace vexakey::connection
