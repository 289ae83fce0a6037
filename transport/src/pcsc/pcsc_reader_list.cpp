#include "vexakey/transport/pcsc_reader_list.h"

#include <algorithm>

namespace vexakey::transport {

std::vector<std::string> ParseReaderList(std::span<const char> multi_string) {
  std::vector<std::string> names;
  auto at = multi_string.begin();
  while (at != multi_string.end()) {
    const auto end = std::find(at, multi_string.end(), '\0');
    if (end == multi_string.end() || end == at) break;  // no NUL: not a whole name; empty: the end
    names.emplace_back(at, end);
    at = end + 1;
  }
  return names;
}

}  // namespace vexakey::transport