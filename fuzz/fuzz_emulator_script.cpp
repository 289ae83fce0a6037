// The router emulator's script and configuration files: any text gives rules (or
// settings) or an error naming its line, never a crash; every rule read back describes
// itself, is found for its own request and occurrence, and keeps its numbers in range
// (an oversized body's end is read exactly).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vexakey/router_emulator/config.h"
#include "vexakey/router_emulator/padded_body.h"
#include "vexakey/router_emulator/script.h"

namespace {

bool NumbersInRange(const vexakey::router_emulator::Rule& rule) {
  using vexakey::router_emulator::Action;
  switch (rule.action) {
    case Action::kHang:
    case Action::kSlow: return rule.seconds >= 0 && rule.seconds <= 3600;
    case Action::kHttp: return rule.http_status >= 300 && rule.http_status <= 599;
    case Action::kHuge: {
      if (rule.bytes > (std::uint64_t{4} << 30)) return false;
      const vexakey::router_emulator::PaddedBody body("status=0\r\n", rule.bytes);
      std::string end;
      body.Read(body.size() > 100 ? body.size() - 100 : 0, 200, end);
      return end.size() == (body.size() > 100 ? 100 : body.size());
    }
    default: return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  vexakey::router_emulator::Script script;
  if (vexakey::router_emulator::ParseScript(text, script, error)) {
    for (int name = 0; name < vexakey::router_emulator::kRequestNameCount; ++name) {
      for (int occurrence = 1; occurrence <= 3; ++occurrence) {
        const auto* rule = script.Find(static_cast<vexakey::router_emulator::RequestName>(name), occurrence);
        if (rule && (static_cast<int>(rule->request) != name ||
                     (rule->occurrence != 0 && rule->occurrence != occurrence) ||
                     vexakey::router_emulator::Describe(*rule).empty() || !NumbersInRange(*rule))) {
          std::abort();
        }
      }
    }
  } else if (!error.starts_with("line ")) {
    std::abort();
  }
  vexakey::router_emulator::Config config;
  if (!vexakey::router_emulator::ParseConfig(text, config, error) && !error.starts_with("line ")) std::abort();
  if (config.wan_addresses.size() > 4) std::abort();
  return 0;
}
