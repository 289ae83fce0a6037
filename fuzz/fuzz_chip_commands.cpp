// The chip takes command APDUs from whatever talks to it. Input: a sequence of
// commands, each preceded by its length byte, run against one token.
#include <cstddef>
#include <cstdint>

#include "tokensim/chip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  tokensim::TokenImage image = tokensim::MakeBlankToken(1 + data[0] % 4, {1, 2, 3, 4, 5, 6, 7, 8}, data[0] & 0x80);
  tokensim::ChipSession session;
  size_t at = 1;
  while (at < size) {
    const size_t length = data[at++];
    const size_t take = length < size - at ? length : size - at;
    tokensim::ProcessCommand(image, session, {data + at, take});
    at += take;
  }
  // Whatever the commands did, the image must still be encodable and decodable.
  if (!tokensim::DecodeImage(tokensim::EncodeImage(image)).image) __builtin_trap();
  return 0;
}
