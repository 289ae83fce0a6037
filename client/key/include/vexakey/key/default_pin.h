// The default PIN: what both PINs of a key are after an erase, and the officer PIN of
// every key job. It is a setting whose factory value is "5937", kept in the current
// user's registry hive sealed with the user's data-protection key, so the hive file
// never holds it in the clear.
#pragma once

#include <string>
#include <string_view>

namespace vexakey::key {

inline constexpr std::string_view kFactoryDefaultPin = "5937";

// The setting, or the factory value when none is stored or it cannot be unsealed.
// Start-up keeps a copy in g_DefaultPin.
void LoadDefaultPin();

// Seals and stores a new default PIN (empty: back to the factory value); false when it
// cannot be sealed or written. g_DefaultPin follows on success.
bool StoreDefaultPin(std::string_view pin);

}  // namespace vexakey::key