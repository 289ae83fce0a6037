// The pages of the main dialog: the value of g_nPage.
//
// The dialog is one window whose pages are groups of controls shown and hidden together;
// the page decides the captions and meaning of the action button 1025 and the back
// button 1026 and which help lines are shown.
#pragma once

namespace vexakey::texts {

enum DlgPage : int {
  PAGE_LOGIN = 0,          // PIN of the key
  PAGE_ROUTER_LOGIN = 1,   // administrator edition: the router's own web login
  PAGE_PROVISION = 2,      // administrator edition: write a group account to a key
  PAGE_CHANGE_PIN = 3,     // old PIN, new PIN, confirmation
  PAGE_CONNECTION = 4,     // Connect / Disconnect and the message list
  PAGE_SOFTKEY_LOGIN = 5,  // router address, user name and password typed instead of a key
};

inline constexpr int kDlgPageCount = 6;

// True for the values 0 to 5.
constexpr bool IsDlgPage(int page) { return page >= PAGE_LOGIN && page < kDlgPageCount; }

}  // namespace vexakey::texts