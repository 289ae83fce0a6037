#include "system_trust.h"

namespace vexakey::getweb {

SystemTrust ChooseSystemTrust(const char* built_in_bundle, const char* built_in_directory) {
  if (built_in_directory && *built_in_directory) return {nullptr, built_in_directory};
  return {built_in_bundle, nullptr};
}

}  // namespace vexakey::getweb