// Reading the configuration and script files named on the command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vexakey/router_emulator/config.h"
#include "vexakey/router_emulator/script.h"

namespace vexakey::router_emulator {

// Applies the configuration file to `config`. The file holds passwords and keys, so it
// must be a regular file that only its owner may read or change.
bool LoadConfigFile(const std::filesystem::path& file, Config& config, std::string& error);

// The rules of the script file (when there is one) followed by the extra rules.
bool LoadScript(const std::optional<std::filesystem::path>& file, const std::vector<std::string>& rules,
                Script& script, std::string& error);

}  // namespace vexakey::router_emulator