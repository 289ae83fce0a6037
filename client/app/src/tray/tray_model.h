// What the tray icon and the menus show, worked out from the dialog's state without any
// widget: the icon and texts of each tray operation, tray menu 195 after the menu
// preparation rules, and window menu 184.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vexakey/app/features/tray_features.h"
#include "vexakey/texts/tray_texts.h"

namespace vexakey::app {

inline constexpr int kTrayIconNormal = 198;
inline constexpr int kTrayIconConnected = 196;

enum class TrayChange { kNone, kAdd, kDelete, kModify };

// One UpdateTrayIcon operation: what happens to the icon, and with it.
struct TrayUpdate {
  TrayChange change = TrayChange::kNone;
  int icon = 0;                        // kTrayIconNormal or kTrayIconConnected; 0 for a delete
  std::string tip;                     // "" after a delete
  std::optional<std::string> balloon;  // a balloon with this text, titled kBalloonTitle

  bool operator==(const TrayUpdate&) const = default;
};

TrayUpdate TrayUpdateFor(int operation, int language);

// The dialog's state the menus follow.
struct MenuState {
  int language = 0;
  std::string action_caption;  // 1025's caption
  bool action_enabled = true;  // 1025
  bool back_enabled = true;    // 1026
  int page = 0;                // g_nPage
  bool auto_connect = false;   // 1094 ticked
  bool auto_run = false;       // m_bAutoRun
  bool keeps_log = true;       // the user edition: "Show log" opens its log
};

struct MenuItem {
  int id = 0;  // 0: a separator, or an item that is greyed
  std::string text;
  bool enabled = true;
  bool checked = false;
  bool separator = false;

  bool operator==(const MenuItem&) const = default;
};

// Tray menu 195 in the current language, prepared as it pops up.
std::vector<MenuItem> TrayMenu(const MenuState& state);
// Window menu 184 in `language`: About, then "Show log" when the edition keeps a log.
std::vector<MenuItem> WindowMenu(int language, bool keeps_log);

// What a command id of either menu does, in any language: the tray item it is (the
// window menu's About is the tray's About, its "Show log" the tray's); nothing for an
// unknown id.
using MenuCommand = texts::TrayItem;
std::optional<MenuCommand> CommandOf(int id);

}  // namespace vexakey::app