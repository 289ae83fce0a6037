/*
 * Holds the client's shared page, language, reader and command line with their start values, and
 * zeroes buffers that held secrets.
 */
#include "vexakey/state/program_state.h"

#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/language.h"

namespace vexakey::state {

int g_nPage = texts::PAGE_LOGIN;
std::atomic<int> g_nLanguage{texts::kStartLanguage};
bool g_bSoftKey = false;
std::string g_szReader;
CommandLineCopy<kCommandLineMax + 1> g_szCmdLine;

// substr clamps its count, so a shorter or empty name is kept whole.
void SetReader(std::string_view name) { g_szReader = name.substr(0, kReaderNameMax); }

void SetCmdLine(std::string_view text, bool automatic) { g_szCmdLine.Set(text, automatic); }

void WipeBytes(std::span<std::uint8_t> bytes) {
  // Through a volatile pointer, so the stores are not dropped as dead.
  volatile std::uint8_t* data = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) data[i] = 0;
}

void WipeText(std::string& text) {
  // Wiping comes before clear(), which sets size() to 0 and would leave WipeBytes nothing to
  // overwrite.
  WipeBytes({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
  text.clear();
}

}  // namespace vexakey::state
