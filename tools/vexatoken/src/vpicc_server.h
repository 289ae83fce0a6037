// Plays a virtual card to vsmartcard-vpcd: connects to the port vpcd listens on for
// its reader (35963 for "Virtual PCD 00 00", one more for each further reader) and
// answers the reader's messages. While connected the card is in the reader; closing
// the connection takes it out.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "vpicc_card.h"

namespace vexakey::vexatoken {

inline constexpr std::uint16_t kDefaultVpcdPort = 35963;

struct VpcdAddress {
  std::string host = "localhost";
  std::uint16_t port = kDefaultVpcdPort;
};

// Serves until SIGTERM or SIGINT, connecting again whenever vpcd goes away (pcscd
// restarted) or is not there yet. Returns 0 when stopped, 1 when the host cannot be
// resolved.
int ServeToVpcd(PlayedCard& card, const VpcdAddress& address, std::ostream& log);

}  // namespace vexakey::vexatoken