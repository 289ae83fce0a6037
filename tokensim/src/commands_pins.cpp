// VERIFY, CHANGE PIN (model 1 and models 2 to 4) and clearing the security state.
#include <openssl/crypto.h>

#include "access.h"
#include "commands.h"
#include "key_store.h"

namespace vexakey::tokensim::commands {

namespace {

constexpr std::size_t kMaxCodeLength = 16;
constexpr std::uint8_t kCodeSeparator = 0xFF;  // between old and new code, models 2 to 4

// The one path that checks a code against a PIN key and counts tries: a wrong code
// takes one try and drops the key's verified state; the right one restores all tries.
std::uint16_t PresentCode(Context& ctx, std::size_t key, std::span<const std::uint8_t> code) {
  const KeyRecord& pin = ctx.image().keys[key];
  if (keys::TriesLeft(pin) == 0) return kSwPinBlocked;
  const bool match = code.size() == pin.value.size() && CRYPTO_memcmp(code.data(), pin.value.data(), code.size()) == 0;
  if (!match) {
    KeyRecord& counted = ctx.Change().keys[key];
    const auto left = static_cast<std::uint8_t>(keys::TriesLeft(counted) - 1);
    keys::SetTriesLeft(counted, left);
    ctx.session().verified_pins &= static_cast<std::uint8_t>(~access::PinBit(counted.id));
    return static_cast<std::uint16_t>(kSwVerifyFailed | left);
  }
  if (keys::TriesLeft(pin) != keys::TriesAllowed(pin)) {
    KeyRecord& restored = ctx.Change().keys[key];
    keys::SetTriesLeft(restored, keys::TriesAllowed(restored));
  }
  return kSwOk;
}

// Both CHANGE PIN forms: the old code must match (counted like VERIFY), then the new
// one replaces it. The security state is left as it was.
Response ChangeCode(Context& ctx, std::span<const std::uint8_t> old_code, std::span<const std::uint8_t> new_code) {
  const auto key = keys::FindPinKey(ctx.image(), ctx.apdu().p2);
  if (!key) return Status(kSwDataNotFound);
  if (const std::uint16_t sw = PresentCode(ctx, *key, old_code); sw != kSwOk) return Status(sw);
  ctx.Change().keys[*key].value.assign(new_code.begin(), new_code.end());
  return Status(kSwOk);
}

}  // namespace

Response Verify(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.p1 != 0) return Status(kSwWrongP1P2);
  if (apdu.data.empty() || apdu.data.size() > kMaxCodeLength) return Status(kSwWrongLength);
  const auto key = keys::FindPinKey(ctx.image(), apdu.p2);
  if (!key) return Status(kSwDataNotFound);
  const std::uint16_t sw = PresentCode(ctx, *key, apdu.data);
  if (sw == kSwOk) ctx.session().verified_pins |= access::PinBit(apdu.p2);
  return Status(sw);
}

// 80 24 00 key-id 10 old(8) new(8)
Response ChangePinModel1(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  const std::size_t n = keys::PinCodeLength(ctx.image().model);
  if (apdu.p1 != 0) return Status(kSwWrongP1P2);
  if (apdu.data.size() != 2 * n) return Status(kSwWrongLength);
  return ChangeCode(ctx, apdu.data.first(n), apdu.data.last(n));
}

// 80 5E 01 key-id 0D old(6) FF new(6)
Response ChangePin(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  const std::size_t n = keys::PinCodeLength(ctx.image().model);
  if (apdu.p1 != 1) return Status(kSwWrongP1P2);
  if (apdu.data.size() != 2 * n + 1) return Status(kSwWrongLength);
  if (apdu.data[n] != kCodeSeparator) return Status(kSwWrongData);
  return ChangeCode(ctx, apdu.data.first(n), apdu.data.last(n));
}

Response ClearSecurityState(Context& ctx) {
  if (ctx.apdu().p1 != 0 || ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  ctx.session().verified_pins = 0;
  return Status(kSwOk);
}

}  // namespace tokensim::commands