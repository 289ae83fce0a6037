// Soft-key mode: the router address, user name and password are typed on the soft-key
// login page and the rest of the profile takes fixed values; no key is touched.
#pragma once

#include <string>

namespace vexakey::key {

inline constexpr std::size_t kSoftKeyCredentialMax = 32;

// The soft-key login checks: copies the three texts into router address 1, user name
// and password of g_AccountProfile, then returns the message of the first check that
// fails in `language`, or "" when all pass.
std::string CheckSoftKeyLogin(const std::string& router_ip, const std::string& user, const std::string& password,
                              int language);

// The soft-key branch of the profile read: fixed values and the serial
// "softkey_<user>_<password>"; sets g_bProfileLoaded. Always 1.
int FillSoftKeyProfile();

}  // namespace vexakey::key