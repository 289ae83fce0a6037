// The chip takes command APDUs from whatever talks to it, and on model 4 extended
// commands on its HID channel. Input: a first byte (model in the low 2 bits, 0x80 a
// T=0 chip answering 61xx, 0x40 wide framing), then commands run against one token.
// Each command is preceded by its length byte; with wide framing by 2 bytes instead,
// whose top bit sends the command on the HID channel and whose other 15 bits are the
// length.
#include <cstddef>
#include <cstdint>

#include "vexakey/tokensim/chip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vexakey::tokensim::TokenImage image =
      vexakey::tokensim::MakeBlankToken(1 + data[0] % 4, {1, 2, 3, 4, 5, 6, 7, 8}, data[0] & 0x80);
  const bool wide = (data[0] & 0x40) != 0;
  vexakey::tokensim::ChipSession session;
  size_t at = 1;
  while (at < size) {
    bool hid = false;
    size_t length = data[at++];
    if (wide) {
      if (at >= size) break;
      hid = (length & 0x80) != 0;
      length = ((length & 0x7F) << 8) | data[at++];
    }
    const size_t take = length < size - at ? length : size - at;
    if (hid) {
      vexakey::tokensim::ProcessHidCommand(image, session, {data + at, take});
    } else {
      vexakey::tokensim::ProcessCommand(image, session, {data + at, take});
    }
    at += take;
  }
  // Whatever the commands did, the image must still be encodable and decodable.
  if (!vexakey::tokensim::DecodeImage(vexakey::tokensim::EncodeImage(image)).image) __builtin_trap();
  return 0;
}
