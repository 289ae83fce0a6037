#include "dialog_controls.h"

#include <algorithm>
#include <array>

#include "vexakey/texts/dlg_page.h"

namespace vexakey::app {
namespace {

using K = ControlKind;

constexpr int kPinLength = 15;  // PIN edits take up to 15 characters
// Two hexadecimal digits. The octet edits stand 40 apart, 26 for the edit and 14 for the "-"
// label: 135, 175, 215 and so on to 335.
constexpr int kMacOctetLength = 2;
// Enough for 255. The byte edits stand 42 apart, 32 for the edit and 10 for the dot: 195, 237,
// 279, 321.
constexpr int kWinsByteLength = 3;

constexpr std::array<ControlSpec, 75> kControls = {{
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
    // Page 2: the group page of the administrator edition, six rows 21 pixels apart with
    // room above the main buttons. MAC octet edits take two characters, WINS byte edits
    // three; the separators sit between them.
    {1047, K::kLabel, {40, 172, 150, 18}, "Group Account : ", 0},
    {1002, K::kComboBox, {195, 170, 200, 20}, "", 0},
    {1048, K::kLabel, {40, 193, 150, 18}, "Host Name : ", 0},
    {1011, K::kEdit, {195, 191, 200, 20}, "", 0},
    {1070, K::kCheckBox, {372, 212, 88, 19}, "Bind MAC", 0},  // beside the MAC1 row, to leave room
    {1073, K::kLabel, {40, 213, 92, 18}, "MAC1 :", 0},
    {1071, K::kEdit, {135, 212, 26, 19}, "00", kMacOctetLength},
    {1084, K::kLabel, {161, 213, 14, 18}, "-", 0},
    {1075, K::kEdit, {175, 212, 26, 19}, "00", kMacOctetLength},
    {1085, K::kLabel, {201, 213, 14, 18}, "-", 0},
    {1027, K::kEdit, {215, 212, 26, 19}, "00", kMacOctetLength},
    {1086, K::kLabel, {241, 213, 14, 18}, "-", 0},
    {1078, K::kEdit, {255, 212, 26, 19}, "00", kMacOctetLength},
    {1087, K::kLabel, {281, 213, 14, 18}, "-", 0},
    {1080, K::kEdit, {295, 212, 26, 19}, "00", kMacOctetLength},
    {1088, K::kLabel, {321, 213, 14, 18}, "-", 0},
    {1082, K::kEdit, {335, 212, 26, 19}, "00", kMacOctetLength},
    {1074, K::kLabel, {40, 234, 92, 18}, "MAC2 :", 0},
    {1072, K::kEdit, {135, 233, 26, 19}, "00", kMacOctetLength},
    {1089, K::kLabel, {161, 234, 14, 18}, "-", 0},
    {1076, K::kEdit, {175, 233, 26, 19}, "00", kMacOctetLength},
    {1090, K::kLabel, {201, 234, 14, 18}, "-", 0},
    {1077, K::kEdit, {215, 233, 26, 19}, "00", kMacOctetLength},
    {1091, K::kLabel, {241, 234, 14, 18}, "-", 0},
    {1079, K::kEdit, {255, 233, 26, 19}, "00", kMacOctetLength},
    {1092, K::kLabel, {281, 234, 14, 18}, "-", 0},
    {1081, K::kEdit, {295, 233, 26, 19}, "00", kMacOctetLength},
    {1093, K::kLabel, {321, 234, 14, 18}, "-", 0},
    {1083, K::kEdit, {335, 233, 26, 19}, "00", kMacOctetLength},
    {1097, K::kLabel, {40, 256, 150, 18}, "SSL Service Port  :", 0},
    {1096, K::kComboBox, {195, 254, 90, 20}, "", 0},
    {1102, K::kLabel, {40, 276, 150, 18}, "WINS Server IP :  ", 0},
    {1098, K::kEdit, {195, 275, 32, 19}, "0", kWinsByteLength},
    {1103, K::kLabel, {227, 276, 10, 18}, ".", 0},
    {1099, K::kEdit, {237, 275, 32, 19}, "0", kWinsByteLength},
    {1104, K::kLabel, {269, 276, 10, 18}, ".", 0},
    {1100, K::kEdit, {279, 275, 32, 19}, "0", kWinsByteLength},
    {1105, K::kLabel, {311, 276, 10, 18}, ".", 0},
    {1101, K::kEdit, {321, 275, 32, 19}, "0", kWinsByteLength},
    // Page 4: connection.
    {1049, K::kLabel, {20, 170, 120, 16}, "Message : ", 0},
    {1037, K::kMessageList, {20, 188, 430, 110}, "", 0},
}};

constexpr std::array<int, 39> kGroupPage = {1047, 1002, 1048, 1011, 1070, 1073, 1071, 1084, 1075, 1085,
                                            1027, 1086, 1078, 1087, 1080, 1088, 1082, 1074, 1072, 1089,
                                            1076, 1090, 1077, 1091, 1079, 1092, 1081, 1093, 1083, 1097,
                                            1096, 1102, 1098, 1103, 1099, 1104, 1100, 1105, 1101};

// The controls of the pages other than the group page. Those of the router login appear once,
// though two pages use them, and 1059 is here although only the administrator's login page shows
// it.
constexpr std::array<int, 20> kUserPageControls = {1040, 1007, 1036, 1094, 1095, 1059, 1041, 1028, 1042, 1031,
                                                   1043, 1032, 1044, 1008, 1045, 1009, 1046, 1010, 1049, 1037};

// Joins two lists at compile time; the result's length follows from the two arguments.
template <std::size_t A, std::size_t B>
constexpr std::array<int, A + B> Joined(const std::array<int, A>& first, const std::array<int, B>& second) {
  // The braces zero the array, which a constant expression needed before C++20 and which leaves no
  // element unset.
  std::array<int, A + B> joined{};
  std::copy(first.begin(), first.end(), joined.begin());
  // The second list starts right behind the first, at index A.
  std::copy(second.begin(), second.end(), joined.begin() + A);
  return joined;
}

// 20 and 39 make 59. The length is part of the type, so adding a control to either list without
// raising it here stops the build.
constexpr std::array<int, 59> kPageSpecific = Joined(kUserPageControls, kGroupPage);

constexpr std::array<int, 5> kLoginPage = {1040, 1007, 1036, 1094, 1095};
// The erase button 1059 takes the place of the auto-connect box 1094 and its note 1095.
constexpr std::array<int, 4> kAdminLoginPage = {1040, 1007, 1036, 1059};
// Serves pages 1 and 5 alike, in both editions.
constexpr std::array<int, 6> kRouterLoginPage = {1044, 1045, 1046, 1008, 1009, 1010};
constexpr std::array<int, 6> kChangePinPage = {1041, 1042, 1043, 1028, 1031, 1032};
constexpr std::array<int, 2> kConnectionPage = {1049, 1037};

// One page's controls in each edition. The spans only point at the constant arrays above, which
// last as long as the program.
struct PageRow {
  std::span<const int> user;
  std::span<const int> admin;
  // The control that gets the focus, or 0 for none, as on the connection page, which has nothing
  // to type into.
  int focus;
};

// Indexed by DlgPage. The provisioning page's controls come with the administrator
// edition's pages.
const std::array<PageRow, texts::kDlgPageCount> kPages = {{
    {kLoginPage, kAdminLoginPage, 1007},
    {kRouterLoginPage, kRouterLoginPage, 1008},
    {{}, kGroupPage, 1011},
    {kChangePinPage, kChangePinPage, 1028},
    {kConnectionPage, kConnectionPage, 0},
    {kRouterLoginPage, kRouterLoginPage, 1008},
}};

}  // namespace

// The view stays valid for the whole run, so callers may keep it.
std::span<const ControlSpec> DialogControlSpecs() { return kControls; }

std::span<const int> PageSpecificControls() { return kPageSpecific; }

std::span<const int> PageControls(int page, bool administrator) {
  if (!texts::IsDlgPage(page)) return {};
  return administrator ? kPages[static_cast<std::size_t>(page)].admin : kPages[static_cast<std::size_t>(page)].user;
}

int PageFocus(int page) { return texts::IsDlgPage(page) ? kPages[static_cast<std::size_t>(page)].focus : 0; }

}  // namespace vexakey::app