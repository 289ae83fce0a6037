// The connect procedure's route step: which local addresses have a default route.
// Windows lists its route table with "route print" and the listing is parsed; on this
// system the kernel's default routes are read directly and no command is run.
#pragma once

#include <filesystem>
#include <string_view>

#include "vexakey/host/host_state.h"

namespace vexakey::platform {
class AdapterTable;
class Launcher;
}  // namespace vexakey::platform
namespace vexakey::host {

inline constexpr const char* kRoutePrintCommand = "cmd /c route print > route.txt";
inline constexpr int kRouteListingPauseMs = 2000;

// True for the OS classes of Windows ("2000", "xp", "vista"), whose host settings are
// read and changed with the system's commands.
bool IsWindowsClass(std::string_view os_class);

// Where the route step finds the default routes.
struct RouteSources {
  platform::Launcher& launcher;        // runs "route print" on the Windows classes
  platform::AdapterTable& adapters;    // the kernel's default routes elsewhere
  std::filesystem::path directory;     // where "route.txt" is written; empty: current
};

// Rebuilds `table`. Windows classes: run kRoutePrintCommand, pause, parse "route.txt"
// in the class's layout. Other classes: the kernel's default-route addresses, lowest
// metric first. No default route leaves the table empty, which is no failure.
void ReadLocalAddresses(LocalAddressTable& table, std::string_view os_class, RouteSources sources);

}  // namespace vexakey::host
