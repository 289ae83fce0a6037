// The account profile a key carries: one comma-separated text record in file 0xEF01.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexakey::profile {

struct AccountProfile {
  std::string user_name;         // at most 59 characters
  std::string password;          // at most 59
  std::string router_address[4]; // at most 59 each, tried in order
  std::string version;           // at most 4
  std::string group_name;        // at most 59
  std::string host_name;         // at most 59
  std::string mac_binding_count = "0";          // "0", "1" or "2"
  std::string mac1 = "00-00-00-00-00-00";       // at most 19
  std::string mac2 = "00-00-00-00-00-00";       // at most 19
  std::string port = "443";                     // at most 9
  std::string wins_server;                      // at most 19
  std::string server_certificate;               // at most 1499
};

// The capacities of the fields (characters, without the terminating NUL).
inline constexpr std::size_t kNameCapacity = 59;
inline constexpr std::size_t kVersionCapacity = 4;
inline constexpr std::size_t kMacCountCapacity = 3;
inline constexpr std::size_t kMacCapacity = 19;
inline constexpr std::size_t kPortCapacity = 9;
inline constexpr std::size_t kWinsCapacity = 19;
inline constexpr std::size_t kCertificateCapacity = 1499;
// The record buffer holds 1999 characters and a NUL.
inline constexpr std::size_t kMaxRecordLength = 1999;

// Reads a record (the text up to its first NUL) into profile. Fields longer than their
// capacities are cut. Returns false for a record that misses a closing comma or has an
// empty "port=" field; profile may then be partly filled. An empty "winserip=" field is
// an empty WINS server: that is what a profile without one is written as.
bool ParseProfileRecord(std::string_view record, AccountProfile& profile);

// The record for a profile, or nullopt when a field holds a comma (it would shift every
// field after it) or the record would not fit the record buffer.
std::optional<std::string> BuildProfileRecord(const AccountProfile& profile);

}  // namespace vexakey::profile