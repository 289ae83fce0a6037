#include "query.h"

namespace vexakey::router_emulator {

Query::Query(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('&');
    const std::string_view field = text.substr(0, end);
    const std::size_t equals = field.find('=');
    if (!field.empty()) {
      fields_.emplace_back(field.substr(0, equals),
                           equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string_view> Query::Get(std::string_view key) const {
  for (const auto& [name, value] : fields_) {
    if (name == key) return value;
  }
  return std::nullopt;
}

}  // namespace vexakey::router_emulator