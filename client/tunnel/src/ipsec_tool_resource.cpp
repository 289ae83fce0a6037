#include "vexakey/tunnel/ipsec_tool_resource.h"

#include <algorithm>

namespace vexakey::tunnel {

std::optional<std::span<const std::uint8_t>> FindProgramResource(std::string_view type, int number) {
  for (const ProgramResource& resource : ProgramResources()) {
    if (resource.type == type && resource.number == number) return resource.bytes;
  }
  return std::nullopt;
}

std::optional<ToolProgram> ParseToolResource(std::span<const std::uint8_t> resource) {
  const auto nul = std::find(resource.begin(), resource.end(), std::uint8_t{0});
  if (nul == resource.end()) return std::nullopt;
  const std::size_t name_size = static_cast<std::size_t>(nul - resource.begin());
  const std::span<const std::uint8_t> rest = resource.subspan(name_size + 1);
  if (rest.size() < 4) return std::nullopt;
  const std::uint32_t count = std::uint32_t{rest[0]} | std::uint32_t{rest[1]} << 8 | std::uint32_t{rest[2]} << 16 |
                              std::uint32_t{rest[3]} << 24;
  if (count > rest.size() - 4) return std::nullopt;
  ToolProgram tool;
  tool.file_name.assign(resource.begin(), nul);
  tool.program = rest.subspan(4, count);
  return tool;
}

}  // namespace vexakey::tunnel
