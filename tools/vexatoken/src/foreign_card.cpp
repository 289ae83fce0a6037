#include "foreign_card.h"

#include <algorithm>

#include "vexakey/base/hex.h"

namespace vexakey::vexatoken {

namespace {
constexpr std::uint8_t kSelectInstruction = 0xA4;
constexpr std::uint8_t kFileNotFound[] = {0x6A, 0x82};
constexpr std::uint8_t kInstructionNotSupported[] = {0x6D, 0x00};
}  // namespace

ForeignCard::ForeignCard(Bytes atr, const std::filesystem::path& record) : atr_(std::move(atr)) {
  if (record.empty()) return;
  record_.open(record, std::ios::app);
  ready_ = record_.is_open();
}

std::optional<Bytes> ForeignCard::Answer(std::span<const std::uint8_t> message) {
  switch (Classify(message)) {
    case ReaderMessage::kAtrRequest:
      return atr_;
    case ReaderMessage::kCommand: {
      Record(message);
      const bool select = message[1] == kSelectInstruction;
      return select ? Bytes(std::begin(kFileNotFound), std::end(kFileNotFound))
                    : Bytes(std::begin(kInstructionNotSupported), std::end(kInstructionNotSupported));
    }
    default:
      return std::nullopt;
  }
}

void ForeignCard::Record(std::span<const std::uint8_t> apdu) {
  if (!record_.is_open()) return;
  record_ << RecordLine(apdu) << "\n" << std::flush;
}

std::string RecordLine(std::span<const std::uint8_t> apdu) {
  const auto header = apdu.first(std::min<std::size_t>(apdu.size(), 4));
  return base::Hex(header, base::HexCase::kUpper, " ") + ", " + std::to_string(apdu.size()) +
         " bytes";
}

}  // namespace vexakey::vexatoken