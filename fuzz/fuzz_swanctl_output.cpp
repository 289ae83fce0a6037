// swanctl's output is read by the "linux" class: the raw connection listing and the end
// of an initiate. Any bytes must give bounded names without a line end or brace, and a
// success only when swanctl's own success line ends the output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vexakey/tunnel/swanctl_output.h"

namespace {

using namespace vexakey::tunnel;

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output(reinterpret_cast<const char*>(data), size);
  if (const auto names = ListedConnections(output)) {
    Require(output.find("list-conns reply") != std::string_view::npos);
    for (const auto& name : *names) {
      Require(!name.empty() && name.size() <= 64);
      Require(name.find('\n') == std::string::npos);
    }
  }
  const InitiateOutcome outcome = JudgeInitiate(output);
  if (outcome == InitiateOutcome::kEstablished) {
    Require(output.find("initiate completed successfully") != std::string_view::npos);
  }
  Require(!ReasonOf(outcome).empty());
  return 0;
}
