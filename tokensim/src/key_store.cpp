#include "key_store.h"

#include <algorithm>

namespace vexakey::tokensim::keys {

namespace {

constexpr std::uint8_t kAllModels = 0x0F;
constexpr std::uint8_t kModel1 = 0x01;
constexpr std::uint8_t kModels2To4 = 0x0E;

struct KeyTypeRule {
  std::uint8_t type;
  std::uint8_t models;  // bit n-1 for model n
  std::size_t length_a, length_b;  // the value lengths allowed
  bool pin;
};
constexpr KeyTypeRule kKeyTypes[] = {
    {kKeyDes, kAllModels, 8, 16, false},
    {kKeyBlockCipher, kAllModels, 16, 16, false},
    {kKeyBlockCipherA, kAllModels, 16, 16, false},
    {kKeyBlockCipherB, kAllModels, 16, 16, false},
    {kKeyPinModel1, kModel1, 8, 8, true},
    {kKeyPin, kModels2To4, 6, 6, true},
};

const KeyTypeRule* RuleFor(std::uint8_t type, int model) {
  const auto it = std::find_if(std::begin(kKeyTypes), std::end(kKeyTypes), [&](const KeyTypeRule& rule) {
    return rule.type == type && (rule.models >> (model - 1) & 1) != 0;
  });
  return it == std::end(kKeyTypes) ? nullptr : it;
}

}  // namespace

RecordProblem CheckRecord(const KeyRecord& key, int model) {
  const KeyTypeRule* rule = RuleFor(key.type, model);
  if (rule == nullptr) return RecordProblem::kUnknownType;
  if (key.value.size() != rule->length_a && key.value.size() != rule->length_b) return RecordProblem::kBadLength;
  if (!rule->pin) return RecordProblem::kNone;
  if (key.id < kOfficerPinId || key.id > kReservePinId) return RecordProblem::kBadPinId;
  if (TriesLeft(key) > TriesAllowed(key)) return RecordProblem::kBadRetryCounter;
  return RecordProblem::kNone;
}

std::uint8_t PinKeyType(int model) { return model == 1 ? kKeyPinModel1 : kKeyPin; }

std::size_t PinCodeLength(int model) { return RuleFor(PinKeyType(model), model)->length_a; }

std::optional<std::size_t> FindKey(const TokenImage& image, std::uint8_t id, std::uint8_t type) {
  for (std::size_t i = 0; i < image.keys.size(); ++i) {
    if (image.keys[i].id == id && image.keys[i].type == type) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindPinKey(const TokenImage& image, std::uint8_t id) {
  return FindKey(image, id, PinKeyType(image.model));
}

std::size_t StoredBytes(const std::vector<KeyRecord>& keys) {
  std::size_t bytes = 0;
  for (const KeyRecord& key : keys) bytes += kKeyRecordHeaderLength + key.value.size();
  return bytes;
}

void SetTriesLeft(KeyRecord& pin, std::uint8_t tries) {
  pin.attributes[kRetryCounterAttribute] = static_cast<std::uint8_t>((TriesAllowed(pin) << 4) | (tries & 0x0F));
}

}  // namespace tokensim::keys