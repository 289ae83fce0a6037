// Message triples of the key jobs: reading and writing the profile on the key, the PIN
// login, the PIN change, the erase, the challenge answer, and the soft-key login checks.
#pragma once

#include <string>

#include "vexakey/texts/language.h"

namespace vexakey::texts {

// Profile and serial on the key.
extern const Triple kFindKeyFail;          // a key that is there did not answer: connect, officer PIN, unblock
extern const Triple kGetAccountDataFail;   // profile file unreadable; serial of the serial-only read
extern const Triple kGetKeyDataFail;       // serial unreadable; challenge not answered
extern const Triple kFormatKeyFail;
extern const Triple kStoreAccountDataFail;

// PIN login and PIN change.
extern const Triple kInputPin;
extern const Triple kPinIncorrect;
extern const Triple kInputOldPin;
extern const Triple kInputNewPin;
extern const Triple kInputConfirmPin;
extern const Triple kPinsDiffer;
extern const Triple kOldPinIncorrect;
extern const Triple kChangePinFail;
extern const Triple kChangePinDone;

// Added below a refused PIN's message when one more refusal erases the key.
extern const Triple kLastPinTryWarning;

// Why a key job found no key to work on, each saying what to do.
extern const Triple kNoSmartCardService;  // pcscd is not running
extern const Triple kNoKeyReader;         // no reader at all
extern const Triple kNoKeyInReader;       // readers, none of them holding a key
extern const Triple kNotOurKey;           // the only cards in the readers are not our keys

// Erase to the factory state.
extern const Triple kEraseKeyFail;
extern const Triple kConfirmEraseKey;  // Yes/No
extern const Triple kEraseKeyDone;

// Router login fields of the soft-key page.
extern const Triple kInputRouterIp;
extern const Triple kInputRouterUser;
extern const Triple kRouterUserTooLong;
extern const Triple kInputRouterPassword;
extern const Triple kRouterPasswordTooLong;

// The characters a router password may not hold: they would break the user:password
// part of the router's URLs.
inline constexpr std::string_view kRefusedPasswordCharacters = "`@?#;/\"&~%^\\|{}<>";

// The four-line message for a password holding one of them; "" outside 0–2.
std::string RefusedPasswordMessage(int language);

}  // namespace vexakey::texts
