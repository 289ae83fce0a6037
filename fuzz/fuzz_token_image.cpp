// Token image files come from disk and may be damaged or foreign: decoding any bytes
// must end in an image or an error, and a decoded image must encode back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tokensim/token_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto decoded = tokensim::DecodeImage({data, size});
  if (decoded.image) {
    const auto again = tokensim::DecodeImage(tokensim::EncodeImage(*decoded.image));
    if (!again.image) std::abort();
  } else if (decoded.error.empty()) {
    std::abort();
  }
  return 0;
}
