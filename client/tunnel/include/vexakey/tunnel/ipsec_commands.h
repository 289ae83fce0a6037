// The command lines that program the IPsec policy, per tool. Pure builders: the texts
// are compared character for character in tests.
//
// The policy is "To_Router". With the Windows 2000 and XP tool it holds two rules:
// "RouterToMe" (from the secure subnet to this PC, tunnel endpoint this PC) and
// "MeToRouter" (from this PC to the secure subnet, tunnel endpoint the router). The
// first three installing commands make sure a "To_Router" policy exists and then
// unassign and delete it, so the two rules start from a clean policy; the last two
// unassign and assign the new one. With netsh the single connection-security rule is
// "To_Router"; its proposals are the system's defaults.
//
// The preshared key is part of the installing commands of both tools: their command
// lines offer no other way to hand it over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vexakey/tunnel/ipsec_values.h"

namespace vexakey::tunnel {

// Tool texts: the program part of every command.
inline constexpr std::string_view kSetIpsecToolText = "SetIPSec";
inline constexpr std::string_view kConsecToolText = "netsh advfirewall consec";

// Windows 2000 and XP: seven commands to install, two to remove.
std::vector<std::string> SetIpsecInstallCommands(std::string_view tool, const IpsecValues& values);
std::vector<std::string> SetIpsecRemoveCommands(std::string_view tool);

// Vista and 7: delete every dynamic rule, then add the tunnel rule; removing deletes
// every dynamic rule of the PC, not only "To_Router".
std::vector<std::string> ConsecInstallCommands(std::string_view tool, const IpsecValues& values);
std::vector<std::string> ConsecRemoveCommands(std::string_view tool);

}  // namespace vexakey::tunnel
