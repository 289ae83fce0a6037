// The caption rules of a language change.
#include <array>

#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"

namespace vexakey::texts {
namespace {

// The labels, check boxes and buttons a language change sets, in the order they are set.
constexpr std::array<int, 18> kLanguageLabels = {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048,
                                                 1049, 1059, 1070, 1094, 1073, 1074, 1095, 1097, 1102};

}  // namespace

std::string_view ChangeButtonCaption(std::string_view current, int language) {
  // The caption itself serves as the state: a current text other than the soft-key one, even an
  // empty one, gives the "Change" text.
  return current == kSoftKeyCaption ? kSoftKeyCaption : Pick(kChangeCaption, language);
}

std::string_view ConnectionButtonCaption(std::string_view current, int language) {
  // The caption on screen still has the previous language, so all three are compared: "連線" with
  // language 0 matches kConnectCaption and becomes "Connect".
  for (const Triple* kept : {&kConnectCaption, &kCancelCaption}) {
    if (InAnyLanguage(*kept, current)) return Pick(*kept, language);
  }
  return Pick(kDisconnectCaption, language);
}

std::vector<Caption> CaptionsForLanguage(const DialogCaptionState& state, int language) {
  std::vector<Caption> captions;
  // Without this check Pick would yield "" for each control and blank the dialog.
  if (!IsLanguage(language)) return captions;
  captions.push_back({1036, ChangeButtonCaption(state.caption_1036, language)});
  for (const int id : kLanguageLabels) captions.push_back({id, LocalisedCaption(id, language)});
  if (!IsDlgPage(state.page)) return captions;
  ButtonCaptions buttons = PageButtonCaptions(state.page, language);
  // PageButtonCaptions, called without `connected`, gives "Connect" on page 4; the caption on
  // screen replaces it so that a running connect or a tunnel still shows.
  if (state.page == PAGE_CONNECTION) buttons.action = ConnectionButtonCaption(state.caption_1025, language);
  captions.push_back({1025, buttons.action});
  captions.push_back({1026, buttons.back});
  return captions;
}

}  // namespace vexakey::texts
