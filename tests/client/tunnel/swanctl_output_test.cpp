// Reading swanctl's output: the connection names of a raw listing and how an initiate
// ended. The texts are swanctl 5.9's own, as printed on this machine.
#include <gtest/gtest.h>

#include <set>

#include "vexakey/tunnel/swanctl_output.h"

namespace {

using namespace vexakey::tunnel;

// The child inside the first event is named vexakey too, so a reader that took each name before a
// brace for a connection would report it twice. Just the name right after "list-conn event {"
// counts, and the names keep the order of the listing.
TEST(SwanctlOutput, ListedConnectionNames) {
  const std::string listing =
      "list-conn event {vexakey {local_addrs=[10.99.1.2] remote_addrs=[10.99.1.1] version=IKEv1 children "
      "{vexakey {mode=TUNNEL}}}}\n"
      "list-conn event {office {local_addrs=[%any] remote_addrs=[10.1.1.2] version=IKEv1}}\n"
      "list-conns reply {}\n";
  const auto names = ListedConnections(listing);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"vexakey", "office"}));
  // A reply line with no event before it is a complete listing of nothing: the result holds an
  // empty list, which is not the same as holding no result. The line end after the reply may be
  // missing.
  EXPECT_EQ(ListedConnections("list-conns reply {}\n"), std::vector<std::string>{});
  EXPECT_EQ(ListedConnections("list-conns reply {}"), std::vector<std::string>{});
}

// EXPECT_FALSE asks whether the optional holds a value, so an empty list would fail here. That
// lets a caller tell "charon holds no connections" from "charon did not answer".
TEST(SwanctlOutput, ListingWithoutItsReplyMeansCharonWasNotReached) {
  EXPECT_FALSE(ListedConnections(""));
  EXPECT_FALSE(ListedConnections(
      "connecting to 'unix:///var/run/charon.vici' failed: No such file or directory\n"
      "Error: connecting to 'default' URI failed: No such file or directory\n"));
  // A listing cut off before its end is not a complete one either.
  EXPECT_FALSE(ListedConnections("list-conn event {office {local_addrs=[%any]}}\n"));
}

// Success is judged by the last line, but the kind of a failure comes from words elsewhere in the
// output. Refused proposals and failed authentication both end in "initiate failed: establishing
// CHILD_SA", and the notify line before it tells them apart.
TEST(SwanctlOutput, InitiateOutcomes) {
  const std::pair<const char*, InitiateOutcome> cases[] = {
      {"[IKE] initiating Main Mode IKE_SA vexakey[1] to 10.99.1.1\n[IKE] CHILD_SA vexakey{1} established\n"
       "initiate completed successfully\n",
       InitiateOutcome::kEstablished},
      {"plugin 'aesni': failed to load\nconnecting to 'unix:///run/charon.vici' failed: Permission denied\n"
       "Error: connecting to 'unix:///run/charon.vici' URI failed: Permission denied\n",
       InitiateOutcome::kCharonUnreachable},
      {"[IKE] received NO_PROPOSAL_CHOSEN error notify\ninitiate failed: establishing CHILD_SA 'vexakey' failed\n",
       InitiateOutcome::kProposalsRefused},
      {"[IKE] received AUTHENTICATION_FAILED error notify\ninitiate failed: establishing CHILD_SA failed\n",
       InitiateOutcome::kAuthenticationFailed},
      {"[NET] sending packet\ninitiate failed: CHILD_SA 'vexakey' not established after 10000ms\n",
       InitiateOutcome::kNoAnswer},
      {"initiate failed: establishing CHILD_SA 'vexakey' failed\n", InitiateOutcome::kFailed},
      {"", InitiateOutcome::kFailed},
      // The success words anywhere but as the last line prove nothing.
      {"initiate completed successfully\ninitiate failed: establishing CHILD_SA 'vexakey' failed\n",
       InitiateOutcome::kFailed},
      {"[IKE] peer says: initiate completed successfully\n", InitiateOutcome::kFailed},
  };
  for (const auto& [output, outcome] : cases) {
    EXPECT_EQ(JudgeInitiate(output), outcome) << output;
  }
}

TEST(SwanctlOutput, EveryFailureHasAReasonOfItsOwn) {
  const InitiateOutcome failures[] = {InitiateOutcome::kCharonUnreachable, InitiateOutcome::kProposalsRefused,
                                      InitiateOutcome::kAuthenticationFailed, InitiateOutcome::kNoAnswer,
                                      InitiateOutcome::kFailed};
  std::set<std::string_view> reasons;
  // The set compares the texts, so two outcomes sharing one sentence would leave four entries for
  // five failures.
  for (const InitiateOutcome outcome : failures) reasons.insert(ReasonOf(outcome));
  EXPECT_EQ(reasons.size(), std::size(failures));
}

}  // namespace
