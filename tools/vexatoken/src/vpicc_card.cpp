#include "vpicc_card.h"

#include <iostream>

namespace vexakey::vexatoken {

namespace {
// What a chip that cannot read its own memory answers: no precise diagnosis.
constexpr std::uint8_t kTechnicalProblem[] = {0x6F, 0x00};
}  // namespace

std::optional<Bytes> VirtualCard::Answer(std::span<const std::uint8_t> message) {
  switch (Classify(message)) {
    case ReaderMessage::kPowerOff:
    case ReaderMessage::kPowerOn:
    case ReaderMessage::kReset:
      session_ = {};
      return std::nullopt;
    case ReaderMessage::kAtrRequest:
      return Atr();
    case ReaderMessage::kCommand:
      return Command(message);
    case ReaderMessage::kUnknown:
      break;
  }
  return std::nullopt;
}

Bytes VirtualCard::Atr() {
  std::string error;
  const tokensim::TokenImage* image = image_.Current(error);
  if (!image) {
    std::cerr << "vexatoken: " << error << "\n";
    return {};
  }
  return image->atr;
}

Bytes VirtualCard::Command(std::span<const std::uint8_t> apdu) {
  tokensim::Response response;
  const std::string error = image_.Update([&](tokensim::TokenImage& image) {
    tokensim::ChipResult result = tokensim::ProcessCommand(image, session_, apdu);
    response = std::move(result.response);
    return result.image_changed;
  });
  if (!error.empty()) {
    std::cerr << "vexatoken: " << error << "\n";
    return Bytes(std::begin(kTechnicalProblem), std::end(kTechnicalProblem));
  }
  Bytes answer = std::move(response.data);
  answer.push_back(static_cast<std::uint8_t>(response.sw >> 8));
  answer.push_back(static_cast<std::uint8_t>(response.sw));
  return answer;
}

}  // namespace vexakey::vexatoken