// Finds the file a command's program name stands for (rules in launcher.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vexakey::platform {

// An absolute path to a regular executable file, or nothing.
std::optional<std::filesystem::path> FindProgram(std::string_view name, const std::filesystem::path& working_dir);

}  // namespace vexakey::platform