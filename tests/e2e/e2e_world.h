// What the end-to-end tests and the connect benchmark set up alike: the router
// emulator's configuration, a key provisioned for it through the token library, and the
// count of a request in the emulator's log. No test framework here.
#pragma once

#include <string>

namespace e2e {

inline constexpr const char* kSerial = "0011223344556677";
inline constexpr const char* kAccessCode = "Xk3v9QpL2mN8rT5w";
inline constexpr const char* kUserPin = "246810";
inline constexpr const char* kRouterPassword = "Adm1nPass";
inline constexpr const char* kPsk = "TunnelPsk42";

// The emulator's configuration: the router login, group "Sales", the key kSerial with
// kAccessCode, and the preshared key kPsk.
std::string RouterConfig();

// Erases the key in `reader`, formats it with kUserPin and writes the profile of a key
// for the router at `router_address` (group "Sales", port 443, the router's certificate
// text `certificate`, which its requests are then pinned to) with the DES key of
// kAccessCode, the way the administrator edition does. "" on success, else the reason.
std::string ProvisionKey(const std::string& reader, const std::string& router_address,
                         const std::string& certificate = "");

// How often the emulator's log shows a request ("start", "echo", ...).
int CountRequests(const std::string& router_log, const std::string& name);

}  // namespace e2e
