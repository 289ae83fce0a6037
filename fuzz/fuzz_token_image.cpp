// Token image files come from disk and may be damaged or foreign: decoding any bytes
// must end in an image or an error, and a decoded image must encode back the same.
// The first byte chooses whether the input is a whole file or the records inside a
// valid envelope (which the checksum would otherwise keep the fuzzer out of).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vexakey/tokensim/token_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  const auto decoded = vexakey::tokensim::DecodeImage(
      (data[0] & 1) ? vexakey::tokensim::SealImageBody(rest) : vexakey::tokensim::Bytes(rest.begin(), rest.end()));
  if (decoded.image) {
    const auto again = vexakey::tokensim::DecodeImage(vexakey::tokensim::EncodeImage(*decoded.image));
    if (!again.image || !(*again.image == *decoded.image)) std::abort();
  } else if (decoded.error.empty()) {
    std::abort();
  }
  return 0;
}
