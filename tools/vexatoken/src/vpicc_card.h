// A token image played as the virtual card behind vsmartcard-vpcd: the simulated chip
// answers the reader's messages, and every change to the image is written atomically
// (vexakey::tokensim::ImageFile), so a card pulled in the middle of a command leaves the image
// as it was before or after that command, never between.
#pragma once

#include <filesystem>
#include <optional>

#include "vexakey/tokensim/chip.h"
#include "vexakey/tokensim/image_file.h"
#include "vexakey/vexatoken/vpicc_framing.h"

namespace vexakey::vexatoken {

// A card in the reader of vpcd: our token, or another card.
class PlayedCard {
 public:
  virtual ~PlayedCard() = default;
  // The answer to one message from the reader (without its length prefix), or nullopt
  // when the message wants none.
  virtual std::optional<Bytes> Answer(std::span<const std::uint8_t> message) = 0;
};

class VirtualCard final : public PlayedCard {
 public:
  explicit VirtualCard(const std::filesystem::path& image) : image_(image) {}

  // Power off, power on and reset all start the chip afresh.
  std::optional<Bytes> Answer(std::span<const std::uint8_t> message) override;

 private:
  Bytes Atr();
  Bytes Command(std::span<const std::uint8_t> apdu);

  tokensim::ImageFile image_;
  tokensim::ChipSession session_;
};

}  // namespace vexakey::vexatoken