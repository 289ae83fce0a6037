// A job's success flag as a feature result.
#pragma once

#include "vexakey/app/features/feature_result.h"

namespace vexakey::app {

inline FeatureResult ResultOf(bool succeeded) {
  return succeeded ? FeatureResult::kSuccess : FeatureResult::kFailure;
}

}  // namespace vexakey::app