// The client's three languages and the triple that every user-visible text is.
//
// Encoding: every text is UTF-8, written in the source as the characters the user sees.
// The Windows program kept its Simplified Chinese texts as GBK and its Traditional
// Chinese texts as Big5 byte strings and showed both through the code-page ("ANSI")
// calls; on Linux with Qt, UTF-8 is the one encoding that the compiler, QString and the
// log file agree on, so there is no per-language code page here and no conversion.
#pragma once

#include <array>
#include <string_view>

namespace vexakey::texts {

// Values of g_nLanguage; also the item indexes of the language combo box 1050.
enum Language : int {
  LANGUAGE_ENGLISH = 0,
  LANGUAGE_SIMPLIFIED_CHINESE = 1,
  LANGUAGE_TRADITIONAL_CHINESE = 2,
};

inline constexpr int kLanguageCount = 3;

// Every start begins in Traditional Chinese; the choice is never stored.
inline constexpr int kStartLanguage = LANGUAGE_TRADITIONAL_CHINESE;

// True for 0, 1 and 2.
constexpr bool IsLanguage(int language) { return language >= 0 && language < kLanguageCount; }

// One text in the three languages.
struct Triple {
  std::string_view en;
  std::string_view zh_CN;
  std::string_view zh_TW;
};

// The text of `triple` in `language`; "" for a language outside 0–2, which shows nothing.
std::string_view Pick(const Triple& triple, int language);

// True when `text` is the triple's text in any of the three languages.
bool InAnyLanguage(const Triple& triple, std::string_view text);

// The items of the language combo box 1050, in index order.
const std::array<std::string_view, kLanguageCount>& LanguageComboItems();

}  // namespace vexakey::texts
