#include "client/app/dialog_features.h"

namespace client {

ClientFeatures::ClientFeatures(FeatureLog log) : tray_(log), admin_(std::move(log)) {}

DialogFeatures ClientFeatures::Parts() {
  return DialogFeatures{&key_jobs_, &host_network_, &connection_, &tray_, &admin_};
}

}  // namespace client
