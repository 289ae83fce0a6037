#include "vexakey/texts/language.h"

#include <algorithm>

namespace vexakey::texts {
namespace {

// The sources are read as UTF-8; a build that read them in another code page would turn
// every Chinese text into mojibake, so it must not compile.
static_assert(std::string_view("確定") == "\xE7\xA2\xBA\xE5\xAE\x9A", "sources must be compiled as UTF-8");

// The combo box's initial data: the language names are not translated.
constexpr std::array<std::string_view, kLanguageCount> kComboItems = {
    "English", "Simplified Chinese", "Traditional Chinese"};

std::array<std::string_view, kLanguageCount> InOrder(const Triple& triple) {
  return {triple.en, triple.zh_CN, triple.zh_TW};
}

}  // namespace

std::string_view Pick(const Triple& triple, int language) {
  return IsLanguage(language) ? InOrder(triple)[static_cast<std::size_t>(language)] : std::string_view();
}

bool InAnyLanguage(const Triple& triple, std::string_view text) {
  const auto texts = InOrder(triple);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

const std::array<std::string_view, kLanguageCount>& LanguageComboItems() { return kComboItems; }

}  // namespace vexakey::texts
