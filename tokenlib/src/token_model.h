// The token's model, read from its answer-to-reset before every operation that
// depends on it (never cached: the token in a reader can change).
#pragma once

#include <cstdint>
#include <span>

#include "UTAPI.h"

namespace vexakey::tokenlib {

// Byte 4 (TS is byte 0) names the model; byte 5 tells model 4 from model 3.
// An answer that matches no row gives UT_MODEL_NONE.
TokenModel ModelFromAtr(std::span<const std::uint8_t> atr);

// Fetches the ATR (32-byte capacity) and classifies it. A transport error is passed
// on; an unknown model is not an error: *model is UT_MODEL_NONE and callers treat it
// like no model in particular (6-byte PIN codes, no model-only features).
UT_STATUS QueryModel(UT_HANDLE handle, TokenModel* model);

}  // namespace vexakey::tokenlib