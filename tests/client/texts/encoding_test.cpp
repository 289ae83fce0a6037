// Every text is UTF-8, whatever code page the build machine runs in.
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/help_lines.h"
#include "vexakey/texts/messages.h"

namespace vexakey::texts {
namespace {

// Lead-byte patterns of UTF-8: the continuation bytes that follow and the smallest code
// point the length may carry (anything smaller is an overlong form).
struct LeadForm {
  // A byte has this form when (byte & mask) == value. For 0xE5, 0xE5 & 0xF0 is 0xE0, the third
  // row, so two more bytes follow.
  unsigned mask;
  unsigned value;
  std::size_t extra;
  unsigned min;
};
// A continuation byte (10xxxxxx) matches no row, so text that starts with one is rejected.
constexpr LeadForm kLeadForms[] = {
    {0x80, 0x00, 0, 0}, {0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned lead = static_cast<unsigned char>(text[i]);
    const LeadForm* form = nullptr;
    for (const LeadForm& f : kLeadForms)
      if ((lead & f.mask) == f.value) form = &f;
    // i + extra is the index of the character's last byte. For "\xE5\xAF" that is 2 with a size of
    // 2, so the text is cut short; without this test the loop below would read past the end.
    if (form == nullptr || i + form->extra >= text.size()) return false;
    // Strips the length marker from the lead byte: 0xE5 & 0x1F leaves 5. Adding six bits each from
    // 0xAF and 0x86 gives 0x16F and then 0x5BC6, the character 密.
    unsigned code = lead & (0x7Fu >> form->extra);
    for (std::size_t k = 1; k <= form->extra; ++k) {
      const unsigned next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Needs the finished code point: 0xC0 0xAF decodes to 0x2F, below the 0x80 that two bytes must
    // carry.
    if (code < form->min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += form->extra + 1;
  }
  return true;
}

TEST(Encoding, CheckerRejectsWhatItShould) {
  EXPECT_TRUE(IsUtf8("密碼 : "));
  EXPECT_FALSE(IsUtf8("\xB1\x4B\xBD\x58"));  // "密碼" in Big5
  EXPECT_FALSE(IsUtf8("\xBF\xDA\xC1\xEE"));  // "口令" in GBK
  EXPECT_FALSE(IsUtf8("\xE5\xAF"));          // cut short
  EXPECT_FALSE(IsUtf8("\xC0\xAF"));          // overlong
}

TEST(Encoding, ChineseCaptionsAreUtf8Bytes) {
  // Spelled as bytes, so the check can't pass merely because both sides were compiled with the
  // same wrong encoding.
  EXPECT_EQ(LocalisedCaption(1040, LANGUAGE_TRADITIONAL_CHINESE), "\xE5\xAF\x86\xE7\xA2\xBC\x20\x3A\x20");
  EXPECT_EQ(LocalisedCaption(1036, LANGUAGE_SIMPLIFIED_CHINESE), "\xE5\x8F\x98\xE6\x9B\xB4\xE5\x8F\xA3\xE4\xBB\xA4");
}

std::vector<std::string_view> EveryText() {
  std::vector<std::string_view> texts;
  for (int language = 0; language < kLanguageCount; ++language) {
    for (const ControlCaption& caption : LocalisedCaptions()) texts.push_back(Pick(caption.text, language));
    for (int page = 0; page < kDlgPageCount; ++page) {
      for (const bool connected : {false, true}) {
        const ButtonCaptions buttons = PageButtonCaptions(page, language, connected);
        texts.push_back(buttons.action);
        texts.push_back(buttons.back);
      }
      for (const LoginHelp login : {LoginHelp::kPin, LoginHelp::kSoftKey})
        for (const HelpLine& line : HelpLines(page, language, login)) texts.push_back(line.text);
    }
    for (const Triple* message : {&kHostCheckIntro, &kUacVistaSteps, &kUacWindows7Steps, &kFirewallSteps,
                                  &kDriverMissing, &kNoSmartCardServiceAtStart, &kNoNic, &kNicDisconnected,
                                  &kCantOpenTools, &kConfirmDisconnect, &kConfirmSoftKeyOverAutoConnect})
      texts.push_back(Pick(*message, language));
  }
  return texts;
}

TEST(Encoding, EveryTextIsWellFormedUtf8) {
  const auto texts = EveryText();
  // Guards against a nearly empty list, with which the loop would prove little. Three languages,
  // each with 18 captions, 24 button texts, 60 help lines and 10 messages, make 336.
  EXPECT_GT(texts.size(), 200u);
  for (const std::string_view text : texts) EXPECT_TRUE(IsUtf8(text)) << text;
}

}  // namespace
}  // namespace vexakey::texts
