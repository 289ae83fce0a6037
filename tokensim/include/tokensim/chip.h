// The chip's side of the command set: one command APDU in, response data and status word out.
#pragma once

#include <cstdint>
#include <span>

#include "tokensim/token_image.h"

namespace tokensim {

// Status words the chip answers with (ISO/IEC 7816-4).
enum StatusWord : std::uint16_t {
  kSwOk = 0x9000,
  kSwWrongLength = 0x6700,
  kSwWrongLe = 0x6C00,  // + the right length
  kSwInsNotSupported = 0x6D00,
  kSwClaNotSupported = 0x6E00,
  kSwNoPendingData = 0x6985,
  kSwResponsePending = 0x6100,  // + the bytes waiting (00 meaning 256)
};

// What the chip holds only while powered: lost on reset, removal and re-insertion.
struct ChipSession {
  Bytes pending_response;  // data announced by 61xx, handed out by GET RESPONSE
  Bytes last_challenge;    // from GET CHALLENGE
};

struct Response {
  Bytes data;
  std::uint16_t sw = kSwOk;
};

struct ChipResult {
  Response response;
  bool image_changed = false;  // the persistent image was modified and must be saved
};

ChipResult ProcessCommand(TokenImage& image, ChipSession& session, std::span<const std::uint8_t> apdu);

}  // namespace tokensim
