// Hive files come from disk and may be damaged or edited by hand: decoding any bytes
// must end in a hive or a reason, and a decoded hive must encode to a text that
// decodes to the same hive and encodes to the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vexakey/platform/registry_hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vexakey::platform::DecodedHive decoded = vexakey::platform::DecodeHive(text);
  if (!decoded.hive) {
    if (decoded.error.empty()) std::abort();
    return 0;
  }
  const std::string encoded = vexakey::platform::EncodeHive(*decoded.hive);
  const vexakey::platform::DecodedHive again = vexakey::platform::DecodeHive(encoded);
  if (!again.hive || !(*again.hive == *decoded.hive)) std::abort();
  if (vexakey::platform::EncodeHive(*again.hive) != encoded) std::abort();
  return 0;
}
