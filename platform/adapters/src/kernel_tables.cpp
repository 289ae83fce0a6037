#include "vexakey/platform/adapters/kernel_tables.h"

namespace vexakey::platform {

std::string DottedText(const Ipv4Address& address) {
  std::string text;
  for (const std::uint8_t part : address) {
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return text;
}

}  // namespace vexakey::platform