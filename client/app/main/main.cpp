// The client program. One source, two editions: VEXAKEY_ADMIN_EDITION picks the
// administrator edition.
#include <cstdio>
#include <filesystem>
#include <span>

#include "help_text.h"
#include "token_library/token_library.h"
#include "vpn_client_app.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/start_pin.h"

namespace {
#if defined(VEXAKEY_ADMIN_EDITION)
constexpr const vexakey::app::Edition& kEdition = vexakey::app::kAdminEdition;
#else
constexpr const vexakey::app::Edition& kEdition = vexakey::app::kUserEdition;
#endif
}  // namespace

int main(int argc, char** argv) {
  // A lone "--help" holds no PIN, so it may come before the PIN is taken.
  if (vexakey::app::AsksForHelp(std::span<char* const>(argv, static_cast<std::size_t>(argc)))) {
    const std::string_view help = vexakey::app::HelpText(kEdition.administrator);
    std::fwrite(help.data(), 1, help.size(), stdout);
    return 0;
  }
  // First of all: every user can read the process list, so the PIN leaves it now, and a
  // PIN descriptor is read and closed before any program could inherit it.
  vexakey::app::StartCommand start;
  const std::string problem =
      vexakey::app::TakeStartCommand(std::span<char*>(argv, static_cast<std::size_t>(argc)), &start);
  if (!problem.empty()) {
    return vexakey::app::ReportBadCommandLine(std::filesystem::path(argc > 0 ? argv[0] : "").filename().string(),
                                              problem);
  }
  const vexakey::app::TokenLibraryLoad& library = vexakey::app::LoadTokenLibrary();
  if (!library.loaded) return vexakey::app::ReportMissingTokenLibrary(argc, argv, library.detail);
  return vexakey::app::CVPNClientApp(kEdition).Run(argc, argv, start);
}
