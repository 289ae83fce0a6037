#include "vexakey/router_emulator/request_names.h"

#include <array>
#include <utility>

namespace vexakey::router_emulator {

namespace {

constexpr std::array<std::pair<RequestName, std::string_view>, kRequestNameCount> kNames{{
    {RequestName::kStart, "start"},
    {RequestName::kResponse, "response"},
    {RequestName::kStolenReport, "stolenreport"},
    {RequestName::kStop, "stop"},
    {RequestName::kStopResponse, "stopresponse"},
    {RequestName::kGetConnStat, "getconnstat"},
    {RequestName::kEcho, "echo"},
    {RequestName::kLoadGroupList, "loadgrouplist"},
    {RequestName::kLoadUserConf, "loaduserconf"},
}};

}  // namespace

std::string_view NameOf(RequestName name) {
  for (const auto& [known, text] : kNames) {
    if (known == name) return text;
  }
  return "?";
}

std::optional<RequestName> RequestNameFrom(std::string_view text) {
  for (const auto& [known, name] : kNames) {
    if (name == text) return known;
  }
  return std::nullopt;
}

}  // namespace vexakey::router_emulator