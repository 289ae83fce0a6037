#include "vexakey/getweb/log_text.h"

#include <algorithm>

namespace vexakey::getweb {

namespace {

constexpr std::string_view kMask = "********";
constexpr char kUnprintable = '?';

bool IsPrintable(char c) { return c >= 0x20 && c < 0x7f; }

}  // namespace

std::string MaskSecret(std::string_view text, std::string_view secret) {
  if (secret.empty()) return std::string(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(secret); at != std::string_view::npos; at = text.find(secret, from)) {
    out.append(text.substr(from, at - from));
    out.append(kMask);
    from = at + secret.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string PrintableText(std::string_view text) {
  std::string out(text);
  std::replace_if(out.begin(), out.end(), [](char c) { return !IsPrintable(c); }, kUnprintable);
  return out;
}

OutsideText::OutsideText(std::vector<std::string> secrets) {
  for (const std::string& secret : secrets) {
    if (!secret.empty()) masks_.push_back(PrintableText(secret));
  }
  // A longer form first, so that a shorter one inside it cannot leave part of it shown.
  std::sort(masks_.begin(), masks_.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string OutsideText::operator()(std::string_view text) const {
  std::string shown = PrintableText(text);
  for (const std::string& mask : masks_) shown = MaskSecret(shown, mask);
  return shown;
}

}  // namespace vexakey::getweb