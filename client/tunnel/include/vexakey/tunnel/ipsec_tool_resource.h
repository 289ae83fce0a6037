// The program resources the client carries for Windows 2000 and XP: the IPsec policy
// tool of each, written out as "SetIPSec.exe" when the policy changes.
//
// A resource holds a file name as NUL-terminated text, a 32-bit little-endian byte
// count, and that many bytes of the program. The stored name is not used.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexakey::tunnel {

// A resource as the program carries it: type name, number and raw bytes.
struct ProgramResource {
  std::string_view type;
  int number;
  std::span<const std::uint8_t> bytes;
};

// The tool resources: "IDR_2K" 134 (Windows 2000) and "IDR_XP" 133 (XP).
inline constexpr std::string_view kToolResource2000 = "IDR_2K";
inline constexpr int kToolResource2000Number = 134;
inline constexpr std::string_view kToolResourceXp = "IDR_XP";
inline constexpr int kToolResourceXpNumber = 133;

// Every resource of this program (built in from the recorder that stands in for the
// Windows tools; see tools/ipsec-recorder).
std::span<const ProgramResource> ProgramResources();

// The bytes of the resource of that type name and number, or nothing.
std::optional<std::span<const std::uint8_t>> FindProgramResource(std::string_view type, int number);

struct ToolProgram {
  std::string file_name;                  // as stored; not used
  std::span<const std::uint8_t> program;  // points into the resource
};

// The parts of a tool resource, or nothing when it has no NUL-terminated name, no
// count, or a count larger than the bytes that follow. Bytes after the program are
// ignored.
std::optional<ToolProgram> ParseToolResource(std::span<const std::uint8_t> resource);

}  // namespace vexakey::tunnel
