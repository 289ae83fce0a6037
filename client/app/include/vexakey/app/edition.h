// The two editions built from one source: what tells them apart at run time.
#pragma once

#include <string_view>

#include "vexakey/work_folder/work_folder.h"

namespace vexakey::app {

struct Edition {
  bool administrator;
  std::string_view instance_lock_name;  // the single-instance name, machine-wide
  std::string_view run_value_name;      // Run value of "Start with login"
  std::string_view work_folder_name;    // its own work folder in the runtime folder (work_folder::WorkFolder)
};

// The user edition: connects and disconnects, changes the PIN, soft-key mode.
inline constexpr Edition kUserEdition = {false, "Global\\{05CA3573-3449-2e0b-13F5-4FD612E378E2}", "VexaKey_U",
                                       work_folder::kUserEditionFolder};

// The administrator edition: provisions keys. Its own lock name and Run value name let
// both editions be installed and run side by side.
inline constexpr Edition kAdminEdition = {true, "Global\\{05CA3573-3449-2e0b-13F5-4FD612E378E1}", "VexaKey_P",
                                        work_folder::kAdminEditionFolder};

}  // namespace vexakey::app