// Captions of the main dialog's controls and the rules that change them with the
// language and the page. The dialog applies what these functions return and decides
// nothing about texts itself.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/language.h"

namespace vexakey::texts {

// Caption of button 1036 while no token is present; the same in every language.
inline constexpr std::string_view kSoftKeyCaption = "VexaSoftKey";

// One row of the caption table: a control and its caption in the three languages.
struct ControlCaption {
  int id;
  Triple text;
};

// One caption to set: control id and text.
struct Caption {
  int id;
  std::string_view text;

  bool operator==(const Caption&) const = default;
};

// Captions of 1025 (action) and 1026 (back).
struct ButtonCaptions {
  std::string_view action;
  std::string_view back;

  bool operator==(const ButtonCaptions&) const = default;
};

// What the dialog shows at the moment of a language change.
struct DialogCaptionState {
  int page;                       // g_nPage
  std::string_view caption_1036;  // "VexaSoftKey" or a "Change" text
  std::string_view caption_1025;  // on page 4: a "Connect" or "Disconnect" text
};

// 1025 on page 4: "Connect" while no tunnel is up, "Cancel" while a connect runs (it
// cancels the connect), "Disconnect" while a tunnel is up.
extern const Triple kConnectCaption;
extern const Triple kCancelCaption;
extern const Triple kDisconnectCaption;

// 1036 while a token is present.
extern const Triple kChangeCaption;

// The localised captions: 1036 (token present), labels 1040–1049, 1059, 1070, 1073,
// 1074, 1094, 1095 and 1097.
std::span<const ControlCaption> LocalisedCaptions();

// The caption of control `id` in `language`; "" when the control has no localised
// caption or the language is outside 0–2.
std::string_view LocalisedCaption(int id, int language);

// Controls whose text is the same in every language: label 1102, the MAC separators
// 1084–1093 ("-"), the WINS separators 1103–1105 ("."), the marks 1111–1116 ("__").
// "" for any other id.
std::string_view FixedCaption(int id);

// Captions of 1025 and 1026 on `page`; `connected` chooses "Disconnect" on page 4.
// Both "" for a page outside 0–5 or a language outside 0–2.
ButtonCaptions PageButtonCaptions(int page, int language, bool connected = false);

// 1036 after a language change: "VexaSoftKey" stays, any other caption becomes the
// "Change" text of `language`.
std::string_view ChangeButtonCaption(std::string_view current, int language);

// 1025 on page 4 after a language change: "Connect" or "Cancel" in any language becomes
// the same caption of `language`, any other caption "Disconnect" of `language`.
std::string_view ConnectionButtonCaption(std::string_view current, int language);

// Every caption a change to `language` sets, in this order: 1036; 1040–1049, 1059, 1070,
// 1094, 1073, 1074, 1095, 1097; then 1025 and 1026 for the page (none for a page outside
// 0–5). Empty for a language outside 0–2: nothing changes. Start-up sets its captions
// with {PAGE_LOGIN, "", ""} and language 2.
std::vector<Caption> CaptionsForLanguage(const DialogCaptionState& state, int language);

}  // namespace vexakey::texts
