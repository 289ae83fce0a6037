#include "block_cipher.h"

#include <openssl/rand.h>

#include "access.h"
#include "key_store.h"

namespace vexakey::tokensim::block_cipher {

namespace {

// Indexes of the key's records in the family's order, or nullopt if one is missing.
std::optional<std::array<std::size_t, 2>> Records(const TokenImage& image, const Family& family, std::uint8_t id) {
  // A one-record family leaves the second index at 0, which could be some other key's position, so
  // callers must cut the array to record_count.
  std::array<std::size_t, 2> indexes{};
  for (std::size_t i = 0; i < family.record_count; ++i) {
    const auto index = keys::FindKey(image, id, family.record_types[i]);
    // A record of the wrong length counts as missing, which guarantees that the joined values make
    // up exactly key_length bytes.
    if (!index || image.keys[*index].value.size() != kRecordValueLength) return std::nullopt;
    indexes[i] = *index;
  }
  return indexes;
}

bool AllRecordsAllow(Context& ctx, std::span<const std::size_t> records, std::size_t attribute) {
  const TokenImage& image = ctx.image();
  // One refusing record blocks the whole key, so a two-part key is never used or replaced by
  // halves.
  for (std::size_t index : records) {
    if (!access::ConditionMet(image.keys[index].attributes[attribute], image, ctx.session())) return false;
  }
  return true;
}

}  // namespace

bool Offered(const TokenImage& image, const Family& family) {
  return image.cipher_capability && (*image.cipher_capability & family.capability_bit) != 0;
}

std::optional<Bytes> NewKey(const Family& family) {
  Bytes key(family.key_length);
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
  return key;
}

std::optional<Bytes> KeyFor(Context& ctx, const Family& family, std::uint8_t key_id, std::uint16_t& refusal) {
  const TokenImage& image = ctx.image();
  if (key_id == 0) {
    // The member pointer selects the family's field in the image; no access condition is consulted
    // for key id 0.
    const Bytes& current = image.*family.current_key;
    if (current.empty()) refusal = kSwConditionsOfUse;
    return current.empty() ? std::nullopt : std::optional<Bytes>(current);
  }
  const auto records = Records(image, family, key_id);
  if (!records) {
    refusal = kSwDataNotFound;
    return std::nullopt;
  }
  const auto used = std::span(*records).first(family.record_count);
  if (!AllRecordsAllow(ctx, used, kUseConditionAttribute)) {
    refusal = kSwSecurityNotSatisfied;
    return std::nullopt;
  }
  Bytes key;
  // For SCB2 this joins record A and then record B, 16 + 16 = 32 bytes.
  for (std::size_t index : used) key.insert(key.end(), image.keys[index].value.begin(), image.keys[index].value.end());
  return key;
}

std::uint16_t Install(Context& ctx, const Family& family, std::uint8_t key_id, std::span<const std::uint8_t> key) {
  if (key_id == 0 || key.size() != family.key_length) return kSwWrongData;
  const auto records = Records(ctx.image(), family, key_id);
  if (!records) return kSwDataNotFound;
  const auto used = std::span(*records).first(family.record_count);
  if (!AllRecordsAllow(ctx, used, kChangeConditionAttribute)) return kSwSecurityNotSatisfied;
  // The draft is opened only after every check has passed, so a refusal here changes nothing. It
  // copies the image, so the indexes found above still point to the same records.
  TokenImage& image = ctx.Change();
  for (std::size_t i = 0; i < used.size(); ++i) {
    // With a 32-byte key, i = 0 takes bytes 0 to 15 and i = 1 takes bytes 16 to 31.
    const auto part = key.subspan(i * kRecordValueLength, kRecordValueLength);
    image.keys[used[i]].value.assign(part.begin(), part.end());
  }
  return kSwOk;
}

bool Crypt(const Family& family, std::span<const std::uint8_t> key, bool encrypt, std::span<const std::uint8_t> in,
           std::span<std::uint8_t> out) {
  return crypto::Run(family.cipher, key, {}, encrypt, in, out);
}

}  // namespace tokensim::block_cipher