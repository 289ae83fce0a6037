// pcscd's reader list, whatever bytes it holds: the names come out whole, none empty,
// none holding a NUL, and together never longer than the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vexakey/transport/pcsc_reader_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const char> list(reinterpret_cast<const char*>(data), size);
  std::size_t total = 0;
  for (const std::string& name : vexakey::transport::ParseReaderList(list)) {
    if (name.empty() || name.find('\0') != std::string::npos) std::abort();
    total += name.size() + 1;
  }
  if (total > size) std::abort();
  return 0;
}
