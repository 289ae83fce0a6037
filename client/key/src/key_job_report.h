// Where the worker-side key jobs leave their failure texts.
#pragma once

#include "vexakey/texts/language.h"

namespace vexakey::key {

// The text in the current language into g_szMsgBoxText; with progress, the English
// text into g_szProgressText too.
void SetFailureText(const texts::Triple& text, bool progress);

// Sets the text and asks the dialog to show it, waiting until it has.
void ShowFailureThroughDialog(const texts::Triple& text);

}  // namespace vexakey::key