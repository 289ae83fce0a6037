#include "vexakey/key/soft_key.h"

#include "vexakey/key/key_state.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/key_messages.h"

namespace vexakey::key {

namespace {

std::string Cut(const std::string& text, std::size_t capacity) { return text.substr(0, capacity); }

std::string PickText(const texts::Triple& text, int language) { return std::string(texts::Pick(text, language)); }

}  // namespace

std::string CheckSoftKeyLogin(const std::string& router_ip, const std::string& user, const std::string& password,
                              int language) {
  profile::AccountProfile& profile = key::g_AccountProfile;
  profile.router_address[0] = Cut(router_ip, profile::kNameCapacity);
  profile.user_name = Cut(user, profile::kNameCapacity);
  profile.password = Cut(password, profile::kNameCapacity);
  if (router_ip.empty()) return PickText(texts::kInputRouterIp, language);
  if (user.empty()) return PickText(texts::kInputRouterUser, language);
  if (user.size() > kSoftKeyCredentialMax) return PickText(texts::kRouterUserTooLong, language);
  if (password.empty()) return PickText(texts::kInputRouterPassword, language);
  if (password.size() > kSoftKeyCredentialMax) return PickText(texts::kRouterPasswordTooLong, language);
  if (password.find_first_of(texts::kRefusedPasswordCharacters) != std::string::npos) {
    return texts::RefusedPasswordMessage(language);
  }
  return "";
}

int FillSoftKeyProfile() {
  profile::AccountProfile& profile = key::g_AccountProfile;
  const profile::AccountProfile defaults;
  profile.version = "2";
  profile.group_name = "101";
  profile.host_name.clear();
  profile.mac_binding_count = defaults.mac_binding_count;
  profile.mac1 = defaults.mac1;
  profile.mac2 = defaults.mac2;
  profile.port = defaults.port;
  profile.wins_server.clear();
  profile.server_certificate.clear();
  g_szKeySerial = ("softkey_" + profile.user_name + "_" + profile.password).substr(0, kKeySerialMax);
  g_bProfileLoaded = true;
  return 1;
}

}  // namespace vexakey::key