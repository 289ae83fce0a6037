// A token image played as the virtual card behind vsmartcard-vpcd: the simulated chip
// answers the reader's messages, and every change to the image is written atomically
// (tokensim::ImageFile), so a card pulled in the middle of a command leaves the image
// as it was before or after that command, never between.
#pragma once

#include <filesystem>
#include <optional>

#include "tokensim/chip.h"
#include "tokensim/image_file.h"
#include "vpicc_framing.h"

namespace vexatoken {

class VirtualCard {
 public:
  explicit VirtualCard(const std::filesystem::path& image) : image_(image) {}

  // The answer to one message from the reader (without its length prefix), or nullopt
  // when the message wants none. Power off, power on and reset all start the chip afresh.
  std::optional<Bytes> Answer(std::span<const std::uint8_t> message);

 private:
  Bytes Atr();
  Bytes Command(std::span<const std::uint8_t> apdu);

  tokensim::ImageFile image_;
  tokensim::ChipSession session_;
};

}  // namespace vexatoken
