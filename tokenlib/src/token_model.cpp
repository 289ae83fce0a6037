#include "token_model.h"

#include <algorithm>

#include "UTCommand.h"
#include "UTTokenCheck.h"

namespace vexakey::tokenlib {

TokenModel ModelFromAtr(std::span<const std::uint8_t> atr) {
  return UT_ModelOfAtr(atr.data(), static_cast<std::uint32_t>(atr.size()));
}

UT_STATUS QueryModel(UT_HANDLE handle, TokenModel* model) {
  std::uint8_t atr[32];
  uint32_t length = sizeof atr;
  if (UT_STATUS status = UTGetATR(handle, atr, &length); status != UT_OK) return status;
  // A transport that reports more than it was given room for is not believed.
  *model = ModelFromAtr(std::span(atr, std::min<std::size_t>(length, sizeof atr)));
  return UT_OK;
}

}  // namespace vexakey::tokenlib