// The hex and base64 readers take text from outside (settings, a router's headers and a
// key's profile): a text they accept is the one spelling their writers give its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vexakey/base/base64.h"
#include "vexakey/base/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexakey::base::HexCase;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto bytes = vexakey::base::DecodeBase64(text)) {
    if (vexakey::base::EncodeBase64(*bytes) != text) std::abort();
  }
  for (const HexCase letters : {HexCase::kLower, HexCase::kUpper}) {
    if (const auto bytes = vexakey::base::DecodeHex(text, letters)) {
      if (vexakey::base::Hex(*bytes, letters) != text) std::abort();
    }
  }
  if (const auto bytes = vexakey::base::DecodeHex(text)) {
    if (bytes->size() * 2 != text.size()) std::abort();
  }
  return 0;
}
