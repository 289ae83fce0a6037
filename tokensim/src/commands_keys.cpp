// WRITE KEY (80 D4 00 00 Lc): key id, key type, four attribute bytes, value (1 to 16 bytes).
// The record goes to the MF's key file; a record with the same id and type is replaced.
#include <algorithm>

#include "access.h"
#include "commands.h"
#include "file_system.h"
#include "key_store.h"

namespace vexakey::tokensim::commands {

namespace {

struct ProblemAnswer {
  keys::RecordProblem problem;
  std::uint16_t sw;
};
constexpr ProblemAnswer kProblemAnswers[] = {
    {keys::RecordProblem::kUnknownType, kSwWrongData},
    {keys::RecordProblem::kBadLength, kSwWrongLength},
    {keys::RecordProblem::kBadPinId, kSwWrongData},
    {keys::RecordProblem::kBadRetryCounter, kSwWrongData},
};

std::uint16_t AnswerFor(keys::RecordProblem problem) {
  const auto it = std::find_if(std::begin(kProblemAnswers), std::end(kProblemAnswers),
                               [&](const ProblemAnswer& a) { return a.problem == problem; });
  return it == std::end(kProblemAnswers) ? std::uint16_t{kSwOk} : it->sw;
}

KeyRecord ParseRecord(std::span<const std::uint8_t> data) {
  KeyRecord key;
  key.id = data[0];
  key.type = data[1];
  std::copy_n(data.begin() + 2, key.attributes.size(), key.attributes.begin());
  key.value.assign(data.begin() + kKeyRecordHeaderLength, data.end());
  return key;
}

}  // namespace

Response WriteKey(Context& ctx) {
  const CommandApdu& apdu = ctx.apdu();
  if (apdu.p1 != 0 || apdu.p2 != 0) return Status(kSwWrongP1P2);
  if (apdu.data.size() <= kKeyRecordHeaderLength || apdu.data.size() > kKeyRecordHeaderLength + kMaxKeyValueLength) {
    return Status(kSwWrongLength);
  }
  KeyRecord key = ParseRecord(apdu.data);
  const TokenImage& image = ctx.image();
  if (const std::uint16_t sw = AnswerFor(keys::CheckRecord(key, image.model)); sw != kSwOk) return Status(sw);
  if (!fs::HasMf(image)) return Status(kSwConditionsOfUse);
  const ElementaryFile* key_file = fs::KeyFile(image);
  if (key_file == nullptr) return Status(kSwFileNotFound);

  // A new key is writing to the key file; replacing one is governed by the key itself.
  const auto existing = keys::FindKey(image, key.id, key.type);
  const std::uint8_t condition =
      existing ? image.keys[*existing].attributes[kChangeConditionAttribute] : key_file->write_condition;
  if (!access::ConditionMet(condition, image, ctx.session())) return Status(kSwSecurityNotSatisfied);
  const std::size_t replaced = existing ? kKeyRecordHeaderLength + image.keys[*existing].value.size() : 0;
  if (keys::StoredBytes(image.keys) - replaced + kKeyRecordHeaderLength + key.value.size() >
      key_file->contents.size()) {
    return Status(kSwNotEnoughMemory);
  }

  TokenImage& changed = ctx.Change();
  if (existing) {
    changed.keys[*existing] = std::move(key);
  } else {
    changed.keys.push_back(std::move(key));
  }
  return Status(kSwOk);
}

}  // namespace tokensim::commands