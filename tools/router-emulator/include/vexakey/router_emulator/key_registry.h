// What the router knows about each key, by serial: the DES key it issued (or was
// given), the group, the challenge it handed out last and whether the key's tunnel is up.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "vexakey/router_emulator/secret.h"

namespace vexakey::router_emulator {

// Which dialogue a handed-out challenge belongs to.
enum class Dialogue { kNone, kConnect, kStop };

struct KeyRecord {
  SecretBytes des_key;       // empty for soft keys
  std::string group;         // empty: any group
  std::string account_name;  // the host name given at provisioning
  std::string challenge;     // the challenge handed out last, until it is answered
  Dialogue dialogue = Dialogue::kNone;  // the dialogue that challenge belongs to
  // The dialogue of the last start or stop request, whatever it was answered (a
  // scripted answer hands out no challenge): the next usbResponse.htm belongs to it.
  Dialogue asked = Dialogue::kNone;
  bool connected = false;
  std::string host_address;  // the client's local address while connected
};

class KeyRegistry {
 public:
  KeyRecord* Find(std::string_view serial);
  // The record of `serial`, made empty when it is new.
  KeyRecord& Open(std::string_view serial);
  // Replaces whatever was known about `serial` by a newly provisioned key.
  KeyRecord& Provision(std::string_view serial, SecretBytes des_key, std::string group);

 private:
  std::map<std::string, KeyRecord, std::less<>> records_;
};

// Soft keys carry "softkey_<user>_<password>" as their serial.
bool IsSoftKeySerial(std::string_view serial);

// A serial as the log may show it: a soft key's password part is hidden.
std::string SerialForLog(std::string_view serial);

}  // namespace vexakey::router_emulator