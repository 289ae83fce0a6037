// Access conditions and the security state.
//
// A condition byte names what must hold before a command may touch a file or key:
//   0x0F  nothing (free)
//   0x11  the user PIN (key F2) is verified
//   0x13  the officer PIN (key F1) is verified
//   any other value: never.
// Until ACTIVATE the chip enforces no condition, so a host can build the file system.
// After it:
//   READ BINARY / UPDATE BINARY   the file's read / write condition
//   CREATE EF, CREATE DF          the current directory's first (create) condition
//   DELETE FILE                   the current directory's second (delete) condition
//   WRITE KEY of a new key        the key file's write condition
//   WRITE KEY replacing a key     that key's change condition (fourth attribute byte)
// ERASE always needs the officer PIN verified, when the chip has one. VERIFY and CHANGE
// PIN are guarded by the code itself.
#pragma once

#include <cstdint>

#include "vexakey/tokensim/chip.h"

namespace vexakey::tokensim::access {

inline constexpr std::uint8_t kFree = 0x0F;
inline constexpr std::uint8_t kUserPin = 0x11;
inline constexpr std::uint8_t kOfficerPin = 0x13;

bool ConditionMet(std::uint8_t condition, const TokenImage& image, const ChipSession& session);

// The ChipSession::verified_pins bit of a PIN key (0 for other identifiers).
std::uint8_t PinBit(std::uint8_t key_id);

}  // namespace tokensim::access