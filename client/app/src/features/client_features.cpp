/*
 * Builds the feature parts and hands out pointers to them, so this object must outlive their
 * users.
 */
#include "client/app/dialog_features.h"

namespace client {

ClientFeatures::ClientFeatures(FeatureLog log, bool administrator)
    : key_jobs_(administrator), tray_(std::move(log)) {}

DialogFeatures ClientFeatures::Parts() {
  return DialogFeatures{&key_jobs_, &host_network_, &connection_, &tray_, &admin_};
}

}  // namespace client
