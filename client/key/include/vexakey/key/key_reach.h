// What stood between a key job and the key, as the token library's statuses tell it:
// a PIN the key itself refused, a smart-card service that is not running, no reader, no
// key in any reader, a card that is not one of our keys, or a key that is there but did
// not answer. Only the first says anything about the PIN; the others are told with what
// to do about them.
#pragma once

#include <string>
#include <vector>

#include "vexakey/texts/language.h"
#include "UTAPI.h"

namespace vexakey::key {

// The readers the token library lists (UT_ListReaders, asked for the size first, then
// filled); UT_OK or the library's status.
UT_STATUS ListTokenReaders(std::vector<std::string>* names);

// What the reader holds: nothing, one of our keys, or another card (an ID card in a
// laptop's reader, another maker's token), told by the card's own answers
// (TokenSession). A card that could not be asked counts as a key, so the job that uses it
// tells why.
enum class ReaderCard { kEmpty, kKey, kForeignCard };
ReaderCard CardInReader(const std::string& reader);

// Whether `status` of a PIN verification is the key's own refusal of the PIN: wrong
// (the tries left in the status word, or none told) or blocked.
bool PinRefused(UT_STATUS status);

// Whether `status` says the smart-card service (pcscd) is not running or has stopped.
bool SmartCardServiceMissing(UT_STATUS status);

// The message for a key job that could not work on a key: `status` is the failed call's,
// UT_OK when no call was made (an empty reader name). Asks the token library what it
// sees now: no service, no reader, no key in any reader, only cards that are not our
// keys; a key that is there gives "Fail to find USB key".
const texts::Triple& KeyUnreachedText(UT_STATUS status);

}  // namespace vexakey::key