// What the key jobs keep for the life of the client: the account profile read from the
// key (or made up in soft-key mode), the key serial, the PINs, the access code, and the
// challenge and response shared with the connect worker.
//
// The connect worker writes the profile and reads it afterwards; the dialog thread
// answers the challenge while the worker waits for it. Neither runs a key job while
// the other does, so these need no lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexakey/key/secret_text.h"
#include "vexakey/profile/account_profile.h"

namespace vexakey::key {

inline constexpr std::size_t kKeySerialMax = 99;
inline constexpr std::size_t kChallengeMax = 99;
inline constexpr std::size_t kResponseMax = 300;
inline constexpr std::size_t kAccessCodeSize = 30;  // text followed by zero bytes
inline constexpr std::size_t kDesKeySize = 16;      // the first bytes of the access code

extern profile::AccountProfile g_AccountProfile;
extern std::string g_szKeySerial;            // 16 upper-case hex digits, or "softkey_<user>_<password>"
extern std::atomic<bool> g_bProfileLoaded;   // set by a successful profile read
extern std::string g_szChallenge;            // from the router's start reply
extern std::string g_szResponse;             // the key's answer, lower-case hex
extern SecretText g_RememberedUserPin;       // of the last successful login; formats the next key
extern SecretText g_DefaultPin;              // both PINs of an erased key; the officer PIN of every job

// The router-issued access code; its first 16 bytes become the key's DES key.
class AccessCode {
 public:
  ~AccessCode() { Wipe(); }
  void Set(std::string_view text);  // cut to the field, zero-filled after the text
  void Wipe();
  const std::array<std::uint8_t, kAccessCodeSize>& bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kAccessCodeSize> bytes_{};
};
extern AccessCode g_AccessCode;

// Consecutive PIN logins the key refused on the login page; the third erases the key.
extern int g_nLoginFailures;
// The outcome of REQ_ERASE_KEY for the connect worker: 1 erased, 0 not.
extern int g_nKeyErased;

}  // namespace vexakey::key