#include "tray_model.h"

#include "vexakey/texts/dlg_page.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

using vexakey::texts::Pick;
using vexakey::texts::TrayItem;

std::string Text(const texts::Triple& triple, int language) { return std::string(Pick(triple, language)); }

// The language indexes the id table directly, so one outside the range gives 0 instead of a read
// past the table.
int IdOf(TrayItem item, int language) {
  return texts::IsLanguage(language) ? texts::TrayItemTextOf(item).id[language] : 0;
}

MenuItem Item(TrayItem item, int language) {
  return MenuItem{IdOf(item, language), Text(texts::TrayItemTextOf(item).text, language)};
}

MenuItem Greyed(MenuItem item) {
  item.id = 0;
  item.enabled = false;
  return item;
}

MenuItem Separator() { return MenuItem{.id = 0, .text = "", .enabled = true, .checked = false, .separator = true}; }

MenuItem ConnectItem(const MenuState& state) {
  MenuItem item = Item(TrayItem::kConnect, state.language);
  item.text = state.action_caption;
  // An English caption of "OK" says little in a menu, so it becomes "Connect"; other captions are
  // shown as the button has them.
  if (state.language == texts::LANGUAGE_ENGLISH && item.text == "OK") item.text = "Connect";
  return state.action_enabled ? item : Greyed(item);
}

MenuItem ReturnItem(const MenuState& state) {
  MenuItem item = Item(TrayItem::kReturn, state.language);
  if (state.page == texts::PAGE_PROVISION) {  // administrator edition
    item.text = Text(texts::kReturnToPrivilegeMode, state.language);
  } else if (state.page == texts::PAGE_LOGIN || !state.back_enabled) {
    item.text = Text(texts::kReturnAndRelogin, state.language);
    item = Greyed(item);
  }
  return item;
}

}  // namespace

TrayUpdate TrayUpdateFor(int operation, int language) {
  const std::string connected = Text(texts::kStatusConnected, language);
  const std::string disconnected = Text(texts::kStatusDisconnected, language);
  switch (operation) {
    case worker::TRAY_ADD:  // the tip from the start, not only after the first change of state
      return {TrayChange::kAdd, kTrayIconNormal, disconnected, std::nullopt};
    case worker::TRAY_DELETE:
      return {TrayChange::kDelete, 0, "", std::nullopt};
    case worker::TRAY_CONNECTED:
      return {TrayChange::kModify, kTrayIconConnected, connected, connected};
    case worker::TRAY_DISCONNECTED:
      return {TrayChange::kModify, kTrayIconNormal, disconnected, disconnected};
    case worker::TRAY_IDLE:
      return {TrayChange::kModify, kTrayIconNormal, disconnected, std::nullopt};
    case worker::TRAY_LINK_FAIL:
      return {TrayChange::kModify, kTrayIconNormal, disconnected, Text(texts::kStatusLinkFail, language)};
    default:
      return {};
  }
}

std::vector<MenuItem> TrayMenu(const MenuState& state) {
  std::vector<MenuItem> menu = {Item(TrayItem::kAbout, state.language)};
  if (state.keeps_log) menu.push_back(Item(TrayItem::kShowLog, state.language));
  menu.push_back(Separator());
  if (state.auto_connect) menu.push_back(Item(TrayItem::kDisableAutoConnect, state.language));
  MenuItem auto_run = Item(TrayItem::kAutoRun, state.language);
  auto_run.checked = state.auto_run;
  menu.push_back(auto_run);
  menu.push_back(Item(TrayItem::kOpen, state.language));
  menu.push_back(ReturnItem(state));
  menu.push_back(ConnectItem(state));
  menu.push_back(Separator());
  menu.push_back(Item(TrayItem::kExit, state.language));
  return menu;
}

std::vector<MenuItem> WindowMenu(int language, bool keeps_log) {
  if (!texts::IsLanguage(language)) return {};
  std::vector<MenuItem> menu = {MenuItem{texts::kWindowAboutIds[language], Text(texts::kAboutItem, language)}};
  if (keeps_log) menu.push_back(Item(TrayItem::kShowLog, language));
  return menu;
}

// Searches the ids of every language, so a choice still resolves if the language changed after the
// menu was built. The window menu's About ids lead to the same command as the tray's.
std::optional<MenuCommand> CommandOf(int id) {
  for (const int about : texts::kWindowAboutIds) {
    if (id == about) return TrayItem::kAbout;
  }
  for (const TrayItem item : texts::kTrayItems) {
    for (const int item_id : texts::TrayItemTextOf(item).id) {
      if (id == item_id) return item;
    }
  }
  return std::nullopt;
}

}  // namespace vexakey::app