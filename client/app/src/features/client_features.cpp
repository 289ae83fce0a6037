/*
 * Gathers the feature objects it owns into pointers, which stay valid while it lives.
 */
#include "vexakey/app/dialog_features.h"

namespace vexakey::app {

ClientFeatures::ClientFeatures(bool administrator) : key_jobs_(administrator) {}

DialogFeatures ClientFeatures::Parts() {
  return DialogFeatures{&key_jobs_, &host_network_, &connection_, &tray_, &admin_};
}

}  // namespace vexakey::app
