// What the client reads from swanctl's output. The output is outside input: these read
// it line by line, look only for fixed words, and never hand any of it on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::tunnel {

// The connection names of "swanctl --list-conns --raw" (lines "list-conn event {NAME {"),
// or nothing when the listing did not end with its reply line: charon was not reached.
std::optional<std::vector<std::string>> ListedConnections(std::string_view raw_listing);

// How "swanctl --initiate" ended.
enum class InitiateOutcome {
  kEstablished,       // "initiate completed successfully"
  kCharonUnreachable, // swanctl could not connect to charon's socket
  kProposalsRefused,  // NO_PROPOSAL_CHOSEN
  kAuthenticationFailed,  // AUTHENTICATION_FAILED, INVALID_ID_INFORMATION and the like
  kNoAnswer,          // the time ran out (with IKEv1 main mode also a wrong preshared key)
  kFailed,            // anything else
};
InitiateOutcome JudgeInitiate(std::string_view output);

// The English reason shown in the detail line of a failed set-up.
std::string_view ReasonOf(InitiateOutcome outcome);

}  // namespace vexakey::tunnel
