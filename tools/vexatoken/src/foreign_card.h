// A card that is not one of our tokens, played to vpcd: another maker's card or an ID
// card in the same reader. It answers with an ATR of its own, refuses every SELECT with
// 6A82 (no such file) and every other command with 6D00 (instruction not supported),
// and can record the header of each command it receives, so a test sees what reached it.
// The record holds no command data: a PIN sent to the wrong card stays out of it.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>

#include "vpicc_card.h"

namespace vexakey::vexatoken {

// Another maker's USB token: its ATR has the shape of ours and carries 0x01 in byte 4,
// as our model-2 keys do, so only the card's answers tell it apart. The historical
// bytes read "OTHER-TOKEN".
inline const Bytes kForeignCardAtr = {0x3B, 0x9F, 0x95, 0x81, 0x01, 0x80, 0x31, 0xFE, 'O', 'T',
                                      'H',  'E',  'R',  '-',  'T',  'O',  'K',  'E',  'N', 0x00};

class ForeignCard final : public PlayedCard {
 public:
  // An empty record path records nothing.
  ForeignCard(Bytes atr, const std::filesystem::path& record);

  // False when the record file could not be opened.
  bool ready() const { return ready_; }
  std::optional<Bytes> Answer(std::span<const std::uint8_t> message) override;

 private:
  void Record(std::span<const std::uint8_t> apdu);

  Bytes atr_;
  std::ofstream record_;
  bool ready_ = true;
};

// One line of the record: the four header bytes in hex and the command's length,
// "00 A4 00 00, 7 bytes".
std::string RecordLine(std::span<const std::uint8_t> apdu);

}  // namespace vexakey::vexatoken