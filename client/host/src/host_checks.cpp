#include "vexakey/host/host_checks.h"

#include <algorithm>

namespace vexakey::host {

namespace {

constexpr const char* kUacKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr const char* kUacValue = "EnableLUA";

// Labels and values as the listing prints them, byte for byte.
const std::string kModeAscii = "Operational mode";
const std::string kModeGbk = "\xB2\xD9\xD7\xF7\xC4\xA3\xCA\xBD";   // 操作模式
const std::string kModeBig5 = "\xBE\xDE\xA7\x40\xBC\xD2\xA6\xA1";  // 操作模式
const std::string kEnableAscii = "Enable";
const std::string kEnableGbkSimplified = "\xC6\xF4\xD3\xC3";   // 启用
const std::string kEnableGbkTraditional = "\x86\xA2\xD3\xC3";  // 啟用
const std::string kEnableBig5 = "\xB1\xD2\xA5\xCE";           // 啟用

std::string Line(const std::string& label, std::size_t blanks, const std::string& value) {
  return label + std::string(blanks, ' ') + "= " + value;
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace

const std::vector<std::string>& FirewallOnTexts() {
  static const std::vector<std::string> texts = {
      Line(kModeAscii, 18, kEnableAscii),         Line(kModeAscii, 18, kEnableGbkSimplified),
      Line(kModeAscii, 18, kEnableGbkTraditional), Line(kModeAscii, 18, kEnableBig5),
      Line(kModeGbk, 26, kEnableAscii),           Line(kModeGbk, 26, kEnableGbkSimplified),
      Line(kModeGbk, 26, kEnableGbkTraditional),  Line(kModeBig5, 26, kEnableAscii),
      Line(kModeBig5, 26, kEnableBig5),
  };
  return texts;
}

bool CheckCommandOutput(const CommandCapture& capture, const std::string& command) {
  const std::string output = capture(command, kCaptureSize, 0);
  if (command == kServiceQuery) return Contains(output, "RUNNING");
  if (command == kFirewallQuery) {
    const auto& texts = FirewallOnTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return Contains(output, t); });
  }
  return true;
}

bool IsUacDisabled(const MachineValueReader& read) {
  const auto value = read(kUacKey, kUacValue);
  if (!value || value->size() > 4) return false;
  return value->size() == 4 && std::all_of(value->begin(), value->end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace vexakey::host