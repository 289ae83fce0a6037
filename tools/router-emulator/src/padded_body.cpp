#include "vexakey/router_emulator/padded_body.h"

#include <algorithm>
#include <string_view>

namespace vexakey::router_emulator {

namespace {

const std::string& FillerLine() {
  static const std::string line = std::string(kFillerLineLength - 1, 'x') + "\n";
  return line;
}

}  // namespace

PaddedBody::PaddedBody(std::string answer, std::uint64_t size)
    : answer_(std::move(answer)), size_(std::max<std::uint64_t>(size, answer_.size())) {}

void PaddedBody::Read(std::uint64_t offset, std::size_t max, std::string& out) const {
  out.clear();
  if (offset >= size_) return;
  const std::uint64_t end = offset + std::min<std::uint64_t>(max, size_ - offset);
  out.reserve(static_cast<std::size_t>(end - offset));
  std::uint64_t at = offset;
  if (at < answer_.size()) {
    const std::uint64_t from_answer = std::min<std::uint64_t>(end, answer_.size()) - at;
    out.append(answer_, static_cast<std::size_t>(at), static_cast<std::size_t>(from_answer));
    at += from_answer;
  }
  // Filler lines count from the answer's end, so the first one is whole.
  while (at < end) {
    const auto in_line = static_cast<std::size_t>((at - answer_.size()) % kFillerLineLength);
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kFillerLineLength - in_line, end - at));
    out.append(FillerLine(), in_line, count);
    at += count;
  }
}

}  // namespace vexakey::router_emulator