// The tool resource container: any bytes are taken or refused, and what is taken lies
// within them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vexakey/tunnel/ipsec_tool_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> resource(data, size);
  const auto tool = vexakey::tunnel::ParseToolResource(resource);
  if (!tool) return 0;
  const bool inside = tool->program.data() >= data && tool->program.data() + tool->program.size() <= data + size &&
                      tool->file_name.find('\0') == std::string::npos &&
                      tool->file_name.size() + 1 + 4 + tool->program.size() <= size;
  if (!inside) std::abort();
  return 0;
}
