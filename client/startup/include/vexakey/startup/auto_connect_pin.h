// The PIN kept for auto connect: sealed for the current user with the platform's data
// protection and stored as REG_BINARY "AutoConnectPin" under HKEY_CURRENT_USER
// "SOFTWARE\Vexa\VexaKey". Only the sealed bytes are ever stored; the PIN itself goes
// into no registry value, file, command line or log.
#pragma once

#include <string>
#include <string_view>

namespace vexakey::startup {

inline constexpr std::string_view kAutoConnectPinKey = "SOFTWARE\\Vexa\\VexaKey";
inline constexpr std::string_view kAutoConnectPinValue = "AutoConnectPin";

// Seals and stores `pin`, replacing any kept PIN. False (and nothing stored) for an empty
// PIN, when the data protection fails or the registry refuses the value.
bool KeepAutoConnectPin(std::string_view pin);

// Deletes the kept PIN. True when none is kept afterwards.
bool ForgetAutoConnectPin();

// The kept PIN into *pin. False when none is kept or it cannot be unsealed (another
// user's, damaged, the user's key gone); *pin is then left as it was.
bool StoredAutoConnectPin(std::string* pin);

}  // namespace vexakey::startup