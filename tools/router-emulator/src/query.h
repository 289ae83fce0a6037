// The fields of a request's query ("key=value&key=value"), taken as they stand: the
// client inserts its values without percent-encoding, so none is decoded here.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vexakey::router_emulator {

class Query {
 public:
  // Views into `text`, which must outlive the object.
  explicit Query(std::string_view text);

  // The value of the first field named `key`; nothing when there is none.
  std::optional<std::string_view> Get(std::string_view key) const;
  // The value, or an empty text when the field is missing.
  std::string_view Value(std::string_view key) const { return Get(key).value_or(std::string_view()); }
  bool Has(std::string_view key) const { return Get(key).has_value(); }

 private:
  std::vector<std::pair<std::string_view, std::string_view>> fields_;
};

}  // namespace vexakey::router_emulator