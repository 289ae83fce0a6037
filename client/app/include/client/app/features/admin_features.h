// The administrator edition's pages 1 and 2 and its requests 13 and 14.
#pragma once

#include <cstdint>
#include <string_view>

#include "client/app/features/feature_result.h"

namespace client {

class AdminFeatures {
 public:
  virtual ~AdminFeatures() = default;
  virtual FeatureResult AdminPages(std::string_view operation, std::intptr_t argument) = 0;
};

class NotYetAvailableAdmin final : public AdminFeatures, NotYetAvailable {
 public:
  using NotYetAvailable::NotYetAvailable;
  FeatureResult AdminPages(std::string_view operation, std::intptr_t argument) override;
};

}  // namespace client
