// The chip never sees a PIN string, only a code derived from it: the BCD-valid bytes
// (both nibbles 0 to 9) of a chain of MD5 digests that starts with the PIN's digest.
#pragma once

#include "secret.h"
#include "UTAPI.h"

namespace vexakey::tokenlib {

inline constexpr std::size_t kMaxPinLength = 16;
inline constexpr std::size_t kMaxPinCode = 8;
using PinCode = Secret<kMaxPinCode>;

// 8 bytes on model 1, 6 on the others.
std::size_t PinCodeLength(TokenModel model);

// UT_ERR_PIN_LENGTH unless the PIN is 1 to 16 characters.
UT_STATUS DerivePinCode(const char* pin, std::size_t length, PinCode& code);

// Whether a PIN string has an acceptable length (1 to 16 characters).
bool PinLengthValid(const char* pin);

}  // namespace vexakey::tokenlib