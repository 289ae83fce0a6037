// The help lines of every page in the three languages. Indentation is a property of the
// page in each language: English indents pages 0, 1, 3 and 5; both Chinese texts indent
// every page except 3. The texts are the program's own, typing slips included.
#include "help_table.h"

namespace vexakey::texts::detail {
namespace {

// English

constexpr HelpText kEnPinLogin = {true, {
    "",
    "Enter the PIN code and click \"OK\" to initial the VPN connection. You can change the",
    "PIN code by clicking \"Change\" button. Click \"Exit\" to close program.",
    "",
    "",
}};

// Taken for page 0 when the login kind is kSoftKey. Lines are broken by hand: PaddedLine neither
// wraps nor cuts, so a new text has to be split to suit a label 429 wide.
constexpr HelpText kEnSoftKeyChoice = {true, {
    "",
    "Please click the button \"VexaSoftKey\" to set up connect for VexaKey. If you wan to",
    "set up connection with USB Key, please plug in the USB Key into yourcomputer.",
    "",
    "",
}};

// One text serves two rows of the English table, HELP_ROUTER_LOGIN and HELP_SOFTKEY_LOGIN, so an
// edit here changes both pages. A different text for one of them needs a constant of its own.
constexpr HelpText kEnRouterLogin = {true, {
    "",
    "Enter router's IP, user name, and password. Click \"Login\" to establish the connection",
    "with router. Click \"Cancel\" to close program.",
    "",
    "",
}};

constexpr HelpText kEnProvision = {false, {
    "Select the Group Account from the drop-down list. Enter the user name to identify this",
    "VexaKey user. Click \"Export\" to save this account into VexaKey. please note that you",
    "have to set the valid Group Account on router before you exercise this program.",
    "You can check \"Bind MAC\" box to enable MAC Binding function and enter the MAC",
    "Address of Client PC that you want to bind.",
}};

// The four lines of text are the most an indented page can show. They are drawn at 99, 112, 125
// and 138, each 6 below its plain position.
constexpr HelpText kEnChangePin = {true, {
    "Enter current password in \"Old Password\" column. Enter the new password you wish",
    "to use in \"New Password\" column. Enter the new password again in \"Confirm New",
    "Password\" column. Please note that the password can be alphanumeric and special",
    "characters. The macimum length is 15 characters.",
    "",
}};

// Another text of five full lines; with indent set, the line that names the "Connect" button would
// be hidden.
constexpr HelpText kEnConnection = {false, {
    "If the VPN connection complete, the message will show \"VPN connection OK\". If the",
    "pop out message shows \"VPN connection fail\", please contact to your network",
    "administrator.",
    "You can disconnect the VPN connection by clicking \"Disconnect\", and to recover the",
    "VPN connection by clicking \"Connect\" button.",
}};

// The administrator edition's page 0. Its line 3 names the factory value of the default
// PIN; a default PIN set for the site is not shown on screen.
constexpr HelpText kEnAdminPinLogin = {true, {
    "Enter the PIN code and click \"OK\" to continue the program. You can change the PIN",
    "code by clicking \"Change\" button. Click \"Erase Key to Factory Default\" button to",
    "clean all the data in this VexaKey and set its PIN code as 5937. Click \"Cancel\" to close",
    "program.",
    "",
}};

// Simplified Chinese

constexpr HelpText kCnPinLogin = {true, {
    "",
    "输入此VexaKey的口令并点击\"确认\"来启动VPN联机，若是要更改口令请点选",
    "\"变更口令\"按钮。点击\"退出\"按钮，退出用户模式。",
    "",
    "",
}};

constexpr HelpText kCnSoftKeyChoice = {true, {
    "",
    "可点选\"VexaSoftKey\"按钮，进行VexaSoftKey联机，若是要进行USB联机，请将",
    "USB KEY接上您的计算机。",
    "",
    "",
}};

// Shared by two rows of the Simplified table, as kEnRouterLogin is in the English one.
constexpr HelpText kCnRouterLogin = {true, {
    "",
    "输入路由器的IP、用户名与口令，点击\"登入\"进入下一个步骤。点击\"取消\"",
    "按钮，退回上一页。",
    "",
    "",
}};

// The Chinese wording needs four lines where the English needs five, which is why this page can be
// indented and the English one cannot. A fifth line of text would not be shown.
constexpr HelpText kCnProvision = {true, {
    "从下拉式选单选择要储存到VexaKey的群组用户。输入用户名称来标示使用此",
    "VexaKey的使用者。点选\"汇出\"完成叁数储存。请注意：群组用户应该先在路",
    "由器上做好相关的设定。你可以激活硬件绑定功能，让此VexaKey只能在绑定",
    "的MAC地址的PC上使用。",
    "",
}};

// Without the indent the three lines of text stand at 106, 119 and 132. The limit of 15 characters
// is only stated here, as in the other two languages, so a new limit means editing three texts.
constexpr HelpText kCnChangePin = {false, {
    "",
    "在\"旧口令\"栏位输入现在使用的口令，在\"新口令\"栏位输入要更改的新口令，",
    "在\"确认新口令\"栏位再次输入更改的新口令。口令长度最多15个字符，可以",
    "是字符串(a~z、0~9)以及特殊符号。",
    "",
}};

constexpr HelpText kCnConnection = {true, {
    "当VPN联机完成，下方的讯息框会显示\"VPN连接成功\"，如果有弹出窗口显示",
    "\"VPN连接失败\"，请连系你的网络管理员。",
    "连结成功後，可点击\"中断连接\"按钮断开VPN联机，并可点击\"进行连结\"按钮",
    "重新进行连结。",
    "",
}};

// Unlike the English administrator text, this one speaks of the factory default without giving its
// value, so a new factory PIN leaves it unchanged.
constexpr HelpText kCnAdminPinLogin = {true, {
    "",
    "输入此VexaKey的口令并点击\"确认\"来进入管理模式，若是要更改口令请点选",
    "\"变更口令\"按钮。如果要清除此VexaKey储存的叁数并还原口令成出厂默认值，",
    "请点选\"还原为出厂默认值\"按钮。点击\"退出\"按钮，退出此程式。",
    "",
}};

// Traditional Chinese: pages 1 and 5 break their lines differently.

constexpr HelpText kTwPinLogin = {true, {
    "",
    "輸入此VexaKey的密碼並按下\"確定\"來啟動VPN連線，若是要更改密碼請點選",
    "\"變更密碼\"按鈕。按下\"退出\"按鈕，退出此程式。",
    "",
    "",
}};

// Reached by language 2 and HELP_SOFTKEY_CHOICE; the PIN text of the same page sits one row before
// it in the table.
constexpr HelpText kTwSoftKeyChoice = {true, {
    "",
    "可點選\"VexaSoftKey\"按鈕，進行VexaSoftKey連線，若是要進行USB連線，請將",
    "USB KEY接上您的電腦。",
    "",
    "",
}};

// Used for page 1 only. The wording is the same as in kTwSoftKeyLogin, so a change of words
// belongs in both.
constexpr HelpText kTwRouterLogin = {true, {
    "",
    "輸入路由器的IP、用戶名與密碼，按下\"登入\"進入下一個步驟。按下\"取消\"，",
    "回到上一頁。",
    "",
    "",
}};

constexpr HelpText kTwSoftKeyLogin = {true, {
    "",
    "輸入路由器的IP、用戶名與密碼，按下\"登入\"進入下一個步驟。按下\"取消\"，回到",
    "上一頁。",
    "",
    "",
}};

// Fits in four lines like the Simplified text, though the breaks fall at other words, so the two
// cannot be edited line by line in parallel.
constexpr HelpText kTwProvision = {true, {
    "從下拉式選單選擇要儲存到VexaKey的群組用戶。輸入用戶名稱來標示使用此",
    "VexaKey的使用者。點選\"匯出\"完成參數儲存。請注意：群組用戶應該先在",
    "路由器上做好相關的設定。你可以啟動硬體綁定功能，讓這個VexaKey只能在",
    "綁定的MAC地址的PC上運行。",
    "",
}};

// Not indented, like the Simplified page; the English page 3 is. The flag belongs to each text, so
// changing one language does not move the others.
constexpr HelpText kTwChangePin = {false, {
    "",
    "在\"舊密碼\"欄位輸入現在使用的密碼，在\"新密碼\"欄位輸入要更改的新密碼，在",
    "\"確認新密碼\"欄位再次輸入更改的新密碼。密碼長度最多15個字元，可以是字串",
    "(a~z、0~9)以及特殊符號。",
    "",
}};

constexpr HelpText kTwConnection = {true, {
    "當VPN連線完成，下方的訊息框會顯示\"VPN連接成功\"，如果有彈出視窗顯示",
    "\"VPN連線失敗\"，請聯絡你的網路管理員。",
    "連線成功後，可點擊\"中斷連線\"按鈕斷開VPN連線，並可點擊\"連線\"按鈕重新",
    "進行連線。",
    "",
}};

// Chosen for page 0 with LoginHelp::kAdministrator. Like the Simplified text it gives no value for
// the default PIN.
constexpr HelpText kTwAdminPinLogin = {true, {
    "",
    "輸入此VexaKey的密碼並按下\"確定\"來進入管理模式，若是要更改密碼請點選",
    "\"變更密碼\"按鈕。如果要清除此VexaKey儲存的參數並還原密碼成出廠預設值，",
    "請點選\"還原為出廠預設值\"按鈕。按下\"退出\"按鈕，退出此程式。",
    "",
}};

// Rows in HelpPage order; English and Simplified Chinese share the router-login text
// between pages 1 and 5.
constexpr std::array<std::array<HelpText, HELP_PAGE_COUNT>, 3> kHelpTexts = {{
    {{kEnPinLogin, kEnSoftKeyChoice, kEnRouterLogin, kEnProvision, kEnChangePin, kEnConnection, kEnRouterLogin,
      kEnAdminPinLogin}},
    {{kCnPinLogin, kCnSoftKeyChoice, kCnRouterLogin, kCnProvision, kCnChangePin, kCnConnection, kCnRouterLogin,
      kCnAdminPinLogin}},
    {{kTwPinLogin, kTwSoftKeyChoice, kTwRouterLogin, kTwProvision, kTwChangePin, kTwConnection, kTwSoftKeyLogin,
      kTwAdminPinLogin}},
}};

}  // namespace

// Neither index is checked; HelpLines tests language and page before it calls. Rows are found by
// position: language 2 with HELP_SOFTKEY_LOGIN, value 6, gives kTwSoftKeyLogin. A new HelpPage
// value needs a text at the same place in all three languages, since a row left short still
// compiles and ends in an empty entry. The reference points to static data and stays valid.
const HelpText& HelpTextOf(int language, HelpPage page) {
  return kHelpTexts[static_cast<std::size_t>(language)][static_cast<std::size_t>(page)];
}

}  // namespace texts::detail
