// Texts of the tray icon and of the menus: the connection states the icon tells, the
// tray menu's items and their command ids per language, the window menu, the buttons of
// message boxes and the About box.
#pragma once

#include <array>
#include <string_view>

#include "vexakey/texts/language.h"

namespace vexakey::texts {

extern const Triple kStatusConnected;
extern const Triple kStatusDisconnected;
extern const Triple kStatusLinkFail;
inline constexpr std::string_view kBalloonTitle = "VexaKey";

// The items of tray menu 195, in menu order; each has a command id per language.
// "Show log" is in the window menu too, with the same ids.
enum class TrayItem { kAbout, kShowLog, kDisableAutoConnect, kAutoRun, kOpen, kReturn, kConnect, kExit };
inline constexpr std::array<TrayItem, 8> kTrayItems = {TrayItem::kAbout,   TrayItem::kShowLog,
                                                       TrayItem::kDisableAutoConnect, TrayItem::kAutoRun,
                                                       TrayItem::kOpen,    TrayItem::kReturn,
                                                       TrayItem::kConnect, TrayItem::kExit};

struct TrayItemText {
  std::array<int, kLanguageCount> id;  // by language
  Triple text;
};
const TrayItemText& TrayItemTextOf(TrayItem item);

// The return-to-main-page item's other two forms.
extern const Triple kReturnToPrivilegeMode;  // page 2 of the administrator edition
extern const Triple kReturnAndRelogin;       // page 0, or while 1026 is disabled

// Window menu 184: About, with its id per language, then "Show log" (TrayItem::kShowLog).
inline constexpr std::array<int, kLanguageCount> kWindowAboutIds = {65535, 32780, 65535};
extern const Triple kAboutItem;

// The log's own view, when no viewer of the desktop could open the file.
extern const Triple kLogViewClose;

// The buttons of message boxes.
extern const Triple kOkButton;
extern const Triple kYesButton;
extern const Triple kNoButton;

// The About box (dialog 100).
inline constexpr std::string_view kAboutCaption = "About VPN Client";
extern const Triple kAboutVersionFormat;  // "%d.%d-RC%d" filled with 3, 0, 8
extern const Triple kAboutOk;
extern const Triple kAboutRights;         // our rights line

}  // namespace vexakey::texts
