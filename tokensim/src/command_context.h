// What a command handler sees: the image, the session and the parsed command.
#pragma once

#include <optional>

#include "apdu.h"
#include "vexakey/tokensim/chip.h"

namespace vexakey::tokensim {

class Context {
 public:
  Context(const TokenImage& image, ChipSession& session, const CommandApdu& apdu)
      : image_(image), session_(session), apdu_(apdu) {}

  const TokenImage& image() const { return draft_ ? *draft_ : image_; }
  ChipSession& session() { return session_; }
  const CommandApdu& apdu() const { return apdu_; }

  // A working copy of the image to change. It replaces the image only when the
  // handler returns, so a command that breaks off leaves no half-made change.
  TokenImage& Change() {
    if (!draft_) draft_ = image_;
    return *draft_;
  }
  std::optional<TokenImage>& draft() { return draft_; }
  // Drops the working copy: the command broke off after it had begun to change things.
  void Discard() { draft_.reset(); }

 private:
  const TokenImage& image_;
  ChipSession& session_;
  const CommandApdu& apdu_;
  std::optional<TokenImage> draft_;
};

inline Response Status(std::uint16_t sw) { return {{}, sw}; }

inline std::uint16_t BigEndian16(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>((high << 8) | low);
}

}  // namespace vexakey::tokensim