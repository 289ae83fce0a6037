// Commands about the chip as a whole: ACTIVATE, GET DATA, GET CHALLENGE, GET RESPONSE.
#include <openssl/rand.h>

#include <algorithm>

#include "commands.h"
#include "file_system.h"
#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim::commands {

namespace {

Bytes BigEndian2(std::size_t value) {
  return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

std::optional<Bytes> SerialNumber(const TokenImage& image, const ChipSession&) {
  return Bytes(image.serial.begin(), image.serial.end());
}

std::optional<Bytes> FreeSpace(const TokenImage& image, const ChipSession&) {
  return BigEndian2(fs::FreeSpace(image));
}

std::optional<Bytes> SecurityState(const TokenImage& image, const ChipSession& session) {
  const std::uint8_t life_cycle = !fs::HasMf(image) ? 0 : image.activated ? 2 : 1;
  return Bytes{life_cycle, session.verified_pins == 0 ? kNoPinVerified : session.verified_pins};
}

std::optional<Bytes> MaxCommand(const TokenImage& image, const ChipSession&) {
  return BigEndian2(MaxCommandLength(image.model, image.hid_channel));
}

std::optional<Bytes> CipherCapability(const TokenImage& image, const ChipSession&) {
  if (!image.cipher_capability) return std::nullopt;
  return Bytes{*image.cipher_capability};
}

// Each gives nullopt when this chip has no such value.
struct DataObject {
  std::uint8_t tag;
  std::optional<Bytes> (*value)(const TokenImage&, const ChipSession&);
};
constexpr DataObject kDataObjects[] = {
    {0x01, SerialNumber},
    {0x02, FreeSpace},
    {0x03, SecurityState},
    {0x0B, MaxCommand},
    {0x0E, CipherCapability},
};

}  // namespace

// From here on the access conditions are enforced.
Response Activate(Context& ctx) {
  if (ctx.apdu().p1 != 0 || ctx.apdu().p2 != 0) return Status(kSwWrongP1P2);
  if (!fs::HasMf(ctx.image())) return Status(kSwConditionsOfUse);
  if (!ctx.image().activated) ctx.Change().activated = true;
  return Status(kSwOk);
}

Response GetData(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.p1 != 0) return Status(kSwWrongP1P2);
  const auto object = std::find_if(std::begin(kDataObjects), std::end(kDataObjects),
                                   [&](const DataObject& o) { return o.tag == apdu.p2; });
  std::optional<Bytes> value =
      object == std::end(kDataObjects) ? std::nullopt : object->value(ctx.image(), ctx.session());
  if (!value) return Status(kSwDataNotFound);
  if (apdu.le && *apdu.le != value->size()) return Status(static_cast<std::uint16_t>(kSwWrongLe | value->size()));
  return {std::move(*value), kSwOk};
}

Response GetChallenge(Context& ctx) {
  const std::uint32_t length = ctx.apdu().le.value_or(8);
  Bytes challenge(length);
  if (RAND_bytes(challenge.data(), static_cast<int>(challenge.size())) != 1) return Status(kSwInternalError);
  ctx.session().last_challenge = challenge;
  return {std::move(challenge), kSwOk};
}

Response GetResponse(Context& ctx) {
  Bytes& pending = ctx.session().pending_response;
  if (pending.empty()) return Status(kSwNoPendingData);
  const std::uint32_t le = ctx.apdu().le.value_or(256);
  if (le != pending.size()) {
    // Tell the terminal the right length and keep the data for the next try.
    return Status(static_cast<std::uint16_t>(kSwWrongLe | (pending.size() & 0xFF)));
  }
  Response response{std::move(pending), kSwOk};
  pending.clear();
  return response;
}

}  // namespace tokensim::commands