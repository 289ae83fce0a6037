// What the router is configured with: its web accounts, the key group accounts, keys
// provisioned elsewhere, its protocol version and the tunnel settings it hands out.
//
// Configuration file, in the line format of line_format.h, one setting a line; a '#'
// after a blank starts a comment to the line end, a '#' inside a word is part of it:
//   admin <user> <password>        the administrator's web login (privilege interface,
//                                  and the login that provisioned keys carry)
//   account <user> <password>      a further web login for key and soft-key logins
//   group <name>                   a key group account (the rest of the line)
//   key <serial> <access code> [group]   a key provisioned with that access code
//   deskey <serial> <hex> [group]  a key holding that DES key (16 or 32 hex digits)
//   version <v>                    the router's protocol version (default 2)
//   lanip | securesubnet | ike | esp | policy | psk <value>   tunnel settings
//   wanip <address>                a router address for provisioned keys (up to 4)
//   cert <text>                    the server certificate text for provisioned keys
//                                  (default: the key interface's own certificate)
//   lineend crlf | lf              how replies end (default crlf)
// The file holds passwords and keys, so the program reads it only when no one but its
// owner may read or change it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/router_emulator/secret.h"

namespace vexakey::router_emulator {

struct Account {
  std::string user;
  SecretText password;
};

struct PreparedKey {
  std::string serial;
  SecretBytes des_key;
  std::string group;  // empty: the key may log in to any group
};

struct TunnelSettings {
  std::string lanip;  // empty: the address of the state service
  std::string securesubnet = "192.168.1.0/24";
  std::string ike = "3des-sha1-modp1024-28800";
  std::string esp = "3des-sha1-modp1024-3600";
  std::string policy = "1";
  SecretText psk;  // empty: a random one is made at start
};

struct Config {
  std::optional<Account> administrator;
  std::vector<Account> accounts;
  std::vector<std::string> groups;
  std::vector<PreparedKey> keys;
  std::string version = "2";
  TunnelSettings tunnel;
  std::vector<std::string> wan_addresses;  // empty: the address the key interface listens on
  std::string server_cert;                 // empty: the key interface's certificate
  std::string line_end = "\r\n";
};

// Applies every setting of `text` to `config`; false with the first error, which names
// its line and setting but never a value.
bool ParseConfig(std::string_view text, Config& config, std::string& error);

}  // namespace vexakey::router_emulator