#include "token_model.h"

#include <algorithm>

#include "UTCommand.h"

namespace utapi {

TokenModel ModelFromAtr(std::span<const std::uint8_t> atr) {
  if (atr.size() < 5) return UT_MODEL_NONE;
  switch (atr[4]) {
    case 0x15:
      return UT_MODEL_1;
    case 0x01:
      return UT_MODEL_2;
    case 0x03:
      if (atr.size() < 6) return UT_MODEL_NONE;
      return atr[5] < 0x40 ? UT_MODEL_3 : UT_MODEL_4;
    default:
      return UT_MODEL_NONE;
  }
}

UT_STATUS QueryModel(UT_HANDLE handle, TokenModel* model) {
  std::uint8_t atr[32];
  uint32_t length = sizeof atr;
  if (UT_STATUS status = UTGetATR(handle, atr, &length); status != UT_OK) return status;
  // A transport that reports more than it was given room for is not believed.
  *model = ModelFromAtr(std::span(atr, std::min<std::size_t>(length, sizeof atr)));
  return UT_OK;
}

}  // namespace utapi
