#include "client/app/dialog_controls.h"

#include <array>

#include "client/dlg_page.h"

namespace client {
namespace {

using K = ControlKind;

constexpr int kPinLength = 15;  // PIN edits take up to 15 characters

constexpr std::array<ControlSpec, 36> kControls = {{
    // Every page.
    {1025, K::kButton, {270, 306, 86, 26}, "OK", 0},
    {1026, K::kButton, {366, 306, 86, 26}, "Exit", 0},
    {1050, K::kComboBox, {300, 64, 160, 22}, "", 0},  // wide enough for "Traditional Chinese"
    {1061, K::kLabel, {433, 345, 30, 12}, "", 0},
    {1106, K::kLabel, {32, 93, 429, 12}, "", 0},
    {1107, K::kLabel, {32, 106, 429, 12}, "", 0},
    {1108, K::kLabel, {32, 119, 429, 12}, "", 0},
    {1109, K::kLabel, {32, 132, 429, 12}, "", 0},
    {1110, K::kLabel, {32, 145, 429, 12}, "", 0},
    {1111, K::kLabel, {8, 345, 12, 12}, "__", 0},
    {1112, K::kLabel, {20, 345, 12, 12}, "__", 0},
    {1113, K::kLabel, {32, 345, 12, 12}, "__", 0},
    {1114, K::kLabel, {44, 345, 12, 12}, "__", 0},
    {1115, K::kLabel, {56, 345, 12, 12}, "__", 0},
    {1116, K::kLabel, {68, 345, 12, 12}, "__", 0},
    {1029, K::kComboBox, {0, 0, 0, 0}, "", 0},  // always hidden: the readers holding a token
    // Page 0: PIN login.
    {1040, K::kLabel, {60, 192, 110, 18}, "Pin Code : ", 0},
    {1007, K::kMaskedEdit, {175, 190, 140, 22}, "", kPinLength},
    {1036, K::kButton, {325, 188, 110, 26}, "Change", 0},
    {1094, K::kCheckBox, {60, 228, 330, 20}, "Use Auto Connect on next time", 0},
    {1095, K::kLabel, {60, 250, 380, 16}, "(Please Change your PIN code if this is checked)", 0},
    {1059, K::kButton, {60, 272, 240, 26}, "Erase Key to Factory Default", 0},
    // Page 3: change PIN.
    {1041, K::kLabel, {40, 182, 170, 18}, "Old Pin Code : ", 0},
    {1028, K::kMaskedEdit, {215, 180, 150, 22}, "", kPinLength},
    {1042, K::kLabel, {40, 212, 170, 18}, "New Pin Code : ", 0},
    {1031, K::kMaskedEdit, {215, 210, 150, 22}, "", kPinLength},
    {1043, K::kLabel, {40, 242, 170, 18}, "Confirm New Pin Code : ", 0},
    {1032, K::kMaskedEdit, {215, 240, 150, 22}, "", kPinLength},
    // Pages 1 and 5: router login.
    {1044, K::kLabel, {40, 182, 170, 18}, "Router IP : ", 0},
    {1008, K::kEdit, {215, 180, 150, 22}, "", 0},
    {1045, K::kLabel, {40, 212, 170, 18}, "Username : ", 0},
    {1009, K::kEdit, {215, 210, 150, 22}, "", 0},
    {1046, K::kLabel, {40, 242, 170, 18}, "Password : ", 0},
    {1010, K::kMaskedEdit, {215, 240, 150, 22}, "", 0},
    // Page 4: connection.
    {1049, K::kLabel, {20, 170, 120, 16}, "Message : ", 0},
    {1037, K::kMessageList, {20, 188, 430, 110}, "", 0},
}};

constexpr std::array<int, 20> kPageSpecific = {1040, 1007, 1036, 1094, 1095, 1059, 1041, 1028, 1042, 1031,
                                               1043, 1032, 1044, 1008, 1045, 1009, 1046, 1010, 1049, 1037};

constexpr std::array<int, 5> kLoginPage = {1040, 1007, 1036, 1094, 1095};
constexpr std::array<int, 4> kAdminLoginPage = {1040, 1007, 1036, 1059};
constexpr std::array<int, 6> kRouterLoginPage = {1044, 1045, 1046, 1008, 1009, 1010};
constexpr std::array<int, 6> kChangePinPage = {1041, 1042, 1043, 1028, 1031, 1032};
constexpr std::array<int, 2> kConnectionPage = {1049, 1037};

struct PageRow {
  std::span<const int> user;
  std::span<const int> admin;
  int focus;
};

// Indexed by DlgPage. The provisioning page's controls come with the administrator
// edition's pages.
const std::array<PageRow, kDlgPageCount> kPages = {{
    {kLoginPage, kAdminLoginPage, 1007},
    {kRouterLoginPage, kRouterLoginPage, 1008},
    {{}, {}, 0},
    {kChangePinPage, kChangePinPage, 1028},
    {kConnectionPage, kConnectionPage, 0},
    {kRouterLoginPage, kRouterLoginPage, 1008},
}};

}  // namespace

std::span<const ControlSpec> DialogControlSpecs() { return kControls; }

std::span<const int> PageSpecificControls() { return kPageSpecific; }

std::span<const int> PageControls(int page, bool administrator) {
  if (!IsDlgPage(page)) return {};
  return administrator ? kPages[static_cast<std::size_t>(page)].admin : kPages[static_cast<std::size_t>(page)].user;
}

int PageFocus(int page) { return IsDlgPage(page) ? kPages[static_cast<std::size_t>(page)].focus : 0; }

}  // namespace client
