// What tests read back from files their subject wrote: the whole text, and the
// permission bits (of the entry itself, not what a link points to).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace test_support {

// The file's bytes; "" when it cannot be read.
std::string FileText(const std::filesystem::path& path);

// What a /proc file holds now, read with read(2): "" for a process that is gone, and
// what came before the error for one that ended in the middle of the read (a stream
// would throw then).
std::string ProcFileText(const std::filesystem::path& path);

// st_mode & 07777 of the entry; 0 when it does not exist.
mode_t FileMode(const std::filesystem::path& path);

}  // namespace test_support
