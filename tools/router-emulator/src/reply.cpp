#include "reply.h"

namespace vexakey::router_emulator {

std::string StatusOfReply(std::string_view reply) {
  constexpr std::string_view kKey = "status=";
  const std::size_t at = reply.find(kKey);
  if (at == std::string_view::npos) return "none";
  const std::string_view value = reply.substr(at + kKey.size());
  return std::string(value.substr(0, value.find_first_of("&\r\n")));
}

std::string WithoutLineEnd(std::string reply) {
  if (!reply.empty() && reply.back() == '\n') reply.pop_back();
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return reply;
}

}  // namespace vexakey::router_emulator