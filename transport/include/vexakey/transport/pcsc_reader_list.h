// The reader list as pcscd hands it over: NUL-terminated names one after another,
// closed by an empty name.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vexakey::transport {

// The names in order. The list ends at the empty name or at the end of the bytes; a
// last name without its NUL is cut off there, as it may be the rest of a longer one.
std::vector<std::string> ParseReaderList(std::span<const char> multi_string);

}  // namespace vexakey::transport