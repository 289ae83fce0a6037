// DES (80 F8 P1 key-id Lc data): P1 00 encrypts, 01 decrypts, with the DES key that
// WRITE KEY stored under key-id; each 8-byte block alone (ECB). An 8-byte key is single
// DES, a 16-byte key two-key triple DES. Once activated, the key's use condition holds.
#include <algorithm>

#include "access.h"
#include "chip_crypto.h"
#include "commands.h"
#include "key_store.h"

namespace vexakey::tokensim::commands {

namespace {

constexpr std::size_t kDesBlock = 8;
constexpr std::size_t kMaxApduData = 128;  // what the chip's buffer takes on the APDU channel

struct Direction {
  std::uint8_t p1;
  bool encrypt;
};
constexpr Direction kDirections[] = {{0x00, true}, {0x01, false}};

struct KeyCipher {
  std::size_t key_length;
  crypto::Cipher cipher;
};
constexpr KeyCipher kKeyCiphers[] = {{8, crypto::Cipher::kDesEcb}, {16, crypto::Cipher::kDesEde2Ecb}};

}  // namespace

Response DesCrypt(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  const auto direction =
      std::find_if(std::begin(kDirections), std::end(kDirections), [&](const Direction& d) { return d.p1 == apdu.p1; });
  if (direction == std::end(kDirections)) return Status(kSwWrongP1P2);
  const std::size_t limit = apdu.over_hid ? kHidMaxData : kMaxApduData;
  if (apdu.data.empty() || apdu.data.size() % kDesBlock != 0 || apdu.data.size() > limit) {
    return Status(kSwWrongLength);
  }
  const TokenImage& image = ctx.image();
  const auto index = keys::FindKey(image, apdu.p2, kKeyDes);
  if (!index) return Status(kSwDataNotFound);
  const KeyRecord& key = image.keys[*index];
  if (!access::ConditionMet(key.attributes[kUseConditionAttribute], image, ctx.session())) {
    return Status(kSwSecurityNotSatisfied);
  }
  const auto cipher = std::find_if(std::begin(kKeyCiphers), std::end(kKeyCiphers),
                                   [&](const KeyCipher& c) { return c.key_length == key.value.size(); });
  Bytes out(apdu.data.size());
  if (cipher == std::end(kKeyCiphers) ||
      !crypto::Run(cipher->cipher, key.value, {}, direction->encrypt, apdu.data, out)) {
    return Status(kSwInternalError);
  }
  return {std::move(out), kSwOk};
}

}  // namespace tokensim::commands