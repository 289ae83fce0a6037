// Random texts of letters and digits for challenges, access codes and preshared keys.
#pragma once

#include <cstddef>
#include <string>

namespace vexakey::router_emulator {

// `length` characters from A-Z, a-z and 0-9, drawn from OpenSSL's random generator.
// Empty when the generator fails.
std::string RandomAlphanumeric(std::size_t length);

}  // namespace vexakey::router_emulator