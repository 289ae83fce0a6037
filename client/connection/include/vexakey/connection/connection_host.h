// What the connection workers work with besides the dialog: the system's programs,
// adapters and names, and the folder getweb and the tools run in.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "vexakey/platform/os_version.h"
#include "vexakey/tunnel/ipsec_dialog_requests.h"
#include "vexakey/tunnel/name_resolver.h"

namespace vexakey::platform {
class AdapterTable;
class Launcher;
}  // namespace vexakey::platform
namespace vexakey::connection {

struct ConnectionHost {
  platform::Launcher& launcher;
  platform::AdapterTable& adapters;
  tunnel::IpsecDialogRequests& ipsec_requests;  // what the policy asks of the dialog
  std::filesystem::path directory;            // getweb's and the tools' folder; empty: current
  std::function<std::optional<platform::OsVersion>()> os_version;
  std::function<int()> read_profile;          // the key's profile into g_AccountProfile; 1 read
  tunnel::NameResolver resolve = tunnel::ResolveIpv4Address;
};

}  // namespace vexakey::connection
