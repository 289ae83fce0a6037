// The running program's own file: what the module-file-name query of Windows gives.
//
// On Linux it is the file the kernel started (/proc/self/exe): absolute with every
// symbolic link resolved, the same whether the program was started by a relative path,
// through a link, by a PATH lookup or from any working directory.
#pragma once

#include <filesystem>

namespace vexakey::platform {

// The program's file; empty when the system cannot tell.
std::filesystem::path OwnProgramPath();

// The folder that holds it; empty when the system cannot tell.
std::filesystem::path OwnProgramFolder();

}  // namespace vexakey::platform