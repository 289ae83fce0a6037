// The chip's side of the command set: one command APDU in, response data and status word out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "vexakey/tokensim/token_image.h"

namespace vexakey::tokensim {

// Status words the chip answers with (ISO/IEC 7816-4).
enum StatusWord : std::uint16_t {
  kSwOk = 0x9000,
  kSwResponsePending = 0x6100,  // + the bytes waiting (00 meaning 256)
  kSwVerifyFailed = 0x63C0,     // + the tries left
  kSwWrongLength = 0x6700,
  kSwFileStructure = 0x6981,  // the file's type does not allow the command
  kSwSecurityNotSatisfied = 0x6982,
  kSwPinBlocked = 0x6983,
  kSwConditionsOfUse = 0x6985,  // e.g. no file system yet, or nothing pending
  kSwNoPendingData = 0x6985,
  kSwNoCurrentEf = 0x6986,
  kSwBadMac = 0x6988,
  kSwWrongData = 0x6A80,
  kSwFunctionNotSupported = 0x6A81,
  kSwFileNotFound = 0x6A82,
  kSwNotEnoughMemory = 0x6A84,
  kSwWrongP1P2 = 0x6A86,
  kSwDataNotFound = 0x6A88,  // no such key or GET DATA tag
  kSwFileExists = 0x6A89,
  kSwOffsetOutsideFile = 0x6B00,
  kSwWrongLe = 0x6C00,  // + the right length
  kSwInsNotSupported = 0x6D00,
  kSwClaNotSupported = 0x6E00,
  kSwInternalError = 0x6F00,
};

// GET DATA (80 CA 00 tag Le) answers, all free to read:
//   0x01  the chip's 8-byte serial number (what a reader's host reports as the device's)
//   0x02  free file memory, 2 bytes big-endian
//   0x03  security state: life cycle (0 no MF, 1 MF built, 2 activated), then the bits below
//   0x0B  longest command accepted (MaxCommandLength), 2 bytes big-endian
//   0x0E  block-cipher capability (the kOffers... bits), 1 byte; models 3 and 4 only
// Bits of ChipSession::verified_pins, also the second byte of GET DATA tag 0x03.
inline constexpr std::uint8_t kNoPinVerified = 0x01;
inline constexpr std::uint8_t kOfficerPinVerified = 0x02;  // key F1
inline constexpr std::uint8_t kUserPinVerified = 0x04;     // key F2
inline constexpr std::uint8_t kReservePinVerified = 0x08;  // key F3

// What the chip holds only while powered: lost on reset, removal and re-insertion.
struct ChipSession {
  Bytes pending_response;  // data announced by 61xx, handed out by GET RESPONSE
  Bytes last_challenge;    // from GET CHALLENGE; CREATE DF uses it up
  std::optional<std::uint16_t> current_df;  // none: the MF
  std::optional<std::uint16_t> current_ef;  // in the current DF
  std::uint8_t verified_pins = 0;           // the k...PinVerified bits of the PIN keys verified
};

struct Response {
  Bytes data;
  std::uint16_t sw = kSwOk;
};

struct ChipResult {
  Response response;
  bool image_changed = false;  // the persistent image was modified and must be saved
};

// Runs one command. Never throws: every failure is a status word. The image changes as
// a whole or not at all, even when a command breaks off.
ChipResult ProcessCommand(TokenImage& image, ChipSession& session, std::span<const std::uint8_t> apdu);

// The HID channel of model-4 chips that offer it. Commands with data come as extended
// commands: the 4-byte header, a length field (00 LL LL; 00 00 00 LL LL for SCB2 bulk)
// and up to kHidMaxData bytes. Commands without data, GET RESPONSE among them, come as
// short APDUs. Results always come back, without Le; a T=0 chip holds back a result that
// fits one GET RESPONSE reply of kHidGetResponseReply bytes (data and status word) and
// answers 61xx, larger results come at once. A chip without the channel answers 6A81.
inline constexpr std::size_t kHidMaxData = 1792;
inline constexpr std::size_t kHidGetResponseReply = 255;
ChipResult ProcessHidCommand(TokenImage& image, ChipSession& session, std::span<const std::uint8_t> command);

}  // namespace vexakey::tokensim