#include "access.h"

#include <algorithm>

namespace vexakey::tokensim::access {

namespace {

struct ConditionRule {
  std::uint8_t condition;
  std::uint8_t needs;  // verified_pins bits, 0 for none
};
constexpr ConditionRule kConditions[] = {
    {kFree, 0},
    {kUserPin, kUserPinVerified},
    {kOfficerPin, kOfficerPinVerified},
};

struct PinBitRule {
  std::uint8_t key_id, bit;
};
// No row of kConditions asks for the reserve PIN's bit.
constexpr PinBitRule kPinBits[] = {
    {kOfficerPinId, kOfficerPinVerified},
    {kUserPinId, kUserPinVerified},
    {kReservePinId, kReservePinVerified},
};

}  // namespace

bool ConditionMet(std::uint8_t condition, const TokenImage& image, const ChipSession& session) {
  // Coming before the lookup, this lets even a condition byte that has no row pass until
  // activation.
  if (!image.activated) return true;
  const auto it = std::find_if(std::begin(kConditions), std::end(kConditions),
                               [&](const ConditionRule& rule) { return rule.condition == condition; });
  if (it == std::end(kConditions)) return false;
  // A free rule needs 0, and masking with 0 gives 0, so it holds with no PIN verified.
  return (session.verified_pins & it->needs) == it->needs;
}

std::uint8_t PinBit(std::uint8_t key_id) {
  const auto it = std::find_if(std::begin(kPinBits), std::end(kPinBits),
                               [&](const PinBitRule& rule) { return rule.key_id == key_id; });
  return it == std::end(kPinBits) ? 0 : it->bit;
}

}  // namespace tokensim::access