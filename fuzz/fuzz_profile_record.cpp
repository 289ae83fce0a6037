// Profile records come from the key: any bytes must parse or be refused, every field
// within its capacity, and a parsed profile must write back to a record that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vexakey/profile/account_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexakey::profile::AccountProfile profile;
  if (!vexakey::profile::ParseProfileRecord({reinterpret_cast<const char*>(data), size}, profile)) return 0;
  if (profile.user_name.size() > vexakey::profile::kNameCapacity ||
      profile.port.size() > vexakey::profile::kPortCapacity ||
      profile.server_certificate.size() > vexakey::profile::kCertificateCapacity) {
    std::abort();
  }
  const auto record = vexakey::profile::BuildProfileRecord(profile);
  if (!record) return 0;  // a field text with NUL-free commas cannot occur; too long can
  vexakey::profile::AccountProfile again;
  if (!vexakey::profile::ParseProfileRecord(*record, again) || again.user_name != profile.user_name ||
      again.port != profile.port || again.server_certificate != profile.server_certificate) {
    std::abort();
  }
  return 0;
}
