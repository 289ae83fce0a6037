// The router emulator's script and configuration files: any text gives rules (or
// settings) or an error naming its line, never a crash; every rule read back describes
// itself and is found for its own request and occurrence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  router_emulator::Script script;
  if (router_emulator::ParseScript(text, script, error)) {
    for (int name = 0; name < router_emulator::kRequestNameCount; ++name) {
      for (int occurrence = 1; occurrence <= 3; ++occurrence) {
        const auto* rule = script.Find(static_cast<router_emulator::RequestName>(name), occurrence);
        if (rule && (static_cast<int>(rule->request) != name ||
                     (rule->occurrence != 0 && rule->occurrence != occurrence) ||
                     router_emulator::Describe(*rule).empty())) {
          std::abort();
        }
      }
    }
  } else if (!error.starts_with("line ")) {
    std::abort();
  }
  router_emulator::Config config;
  if (!router_emulator::ParseConfig(text, config, error) && !error.starts_with("line ")) std::abort();
  if (config.wan_addresses.size() > 4) std::abort();
  return 0;
}
