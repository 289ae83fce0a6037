// Message box texts of start-up and of the main dialog, one triple per message.
// Message boxes pick them with the language in force when they appear.
#pragma once

#include <string>
#include <string_view>

#include "vexakey/texts/language.h"

namespace vexakey::texts {

// Start-up on Windows Vista and 7: the intro line, then the steps that fix what the
// host checks found. The intro takes two %s: the OS name, then the product name.
extern const Triple kHostCheckIntro;
extern const Triple kUacVistaSteps;
extern const Triple kUacWindows7Steps;
extern const Triple kFirewallSteps;

// Start-up: the token library could not list the readers or register for their changes.
extern const Triple kDriverMissing;
// ... because the smart-card service (pcscd) is not running: how to start it.
extern const Triple kNoSmartCardServiceAtStart;

// Start-up: the token library itself could not be loaded; shown with the loader's words.
extern const Triple kTokenLibraryMissing;

// Main dialog.
extern const Triple kNoNic;                          // no network adapter
extern const Triple kNicDisconnected;                // adapters, but none with an address
extern const Triple kCantOpenTools;                  // the tools folder is missing
// The user's work folder cannot be used (a link, another user's, open to others, or it
// cannot be made). Takes one %s: the folder.
extern const Triple kWorkFolderRefused;
extern const Triple kConfirmDisconnect;              // Yes/No: leaving page 4 while connected
extern const Triple kConfirmSoftKeyOverAutoConnect;  // Yes/No: soft key turns auto connect off

// Start with login and auto connect exclude each other.
extern const Triple kConfirmAutoRunOverAutoConnect;  // Yes/No: start with login turns auto connect off
extern const Triple kConfirmAutoConnectOverAutoRun;  // Yes/No: auto connect turns start with login off
extern const Triple kNextLoginNotice;                // the change takes effect at the next login

// The router refused its login (HTTP 401) to a connect or to the administrator edition's
// router login. The user name and password were typed in (soft key, router login page):
// they can be checked and typed again. Or they are those of the USB key's profile, which
// only a new export of the key changes.
extern const Triple kRouterLoginRefused;
extern const Triple kKeyRouterLoginRefused;

// The product name the host-check intro names.
inline constexpr std::string_view kProductName = "VexaKey";

// What a host check found wrong.
enum class HostWarning { kUacOn, kFirewallOff };

// The OS name of the warnings for Windows NT 6.`os_minor`: "Vista" for 0, "Windows 7" for
// 1; later versions have no name of their own here and are named "Windows 6.<minor>".
std::string HostCheckOsName(int os_minor);

// The text of one host-check message box: the intro with the OS name and "VexaKey", then
// the steps. UAC steps: Vista's for minor 0, Windows 7's for any later minor (their UAC
// settings have the same slider). "" for a language outside 0–2.
std::string HostCheckMessage(HostWarning warning, int os_minor, int language);

}  // namespace vexakey::texts
