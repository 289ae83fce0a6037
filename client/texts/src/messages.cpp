// The message triples of start-up and of the main dialog. The texts are the program's
// own, typing slips and the Simplified text that borrows Traditional characters included.
#include "vexakey/texts/messages.h"

namespace vexakey::texts {

// Start-up

// Format: the OS name, then the product name.
constexpr Triple kHostCheckIntro = {
    "As your OS is %s, please make sure your Windows is set as following conditions to make successful %s "
    "connection.\r\n",
    "你所使用的为%s操作系统, 请确认你的计算机已完成以下设定, 以建立%s联机\r\n",
    "你所使用的為%s作業系統, 請確認你的電腦已完成以下設定, 以建立%s連線\r\n"};

constexpr Triple kUacVistaSteps = {
    "1. Open \"Control Panel\" -> Double click \"User Account\" -> Select \"Enable or disable User Account "
    "Control(UAC)\"\r\n2. Uncheck \"Use User Account Control\"",
    "1. 开启 \"控制面板\" ->进入 \"用户帐户\" ->点选 \"打开或关闭用户帐户控制(UAC)\"\r\n2. 不勾选 "
    "\"使用用户帐户控制(UAC)]帮助保护您的计算机\"",
    "1. 開啟 \"控制台\" -> 進入 \"使用者帳戶\" -> 點選 \"開啟或關閉使用者帳號控制(UAC)\"\r\n2. 不勾選 "
    "\"使用[使用者帳戶控制(UAC)]來協助保護您的電腦\""};

constexpr Triple kUacWindows7Steps = {
    "1. Open \"Control Panel\" -> click \"User Accounts and Family Safety\" -> Select \"User Accounts\".\r\n2. Open "
    "\"Change User Accounts Control Setting\".\r\n3. Move the slider to \"Never Notify\".",
    "1. 开启 \"控制面板\" -> 进入 \"用户帐户与家庭安全\" -> 选择 \"用户帐户\"\r\n2. 开启 "
    "\"更改用户帐户控制设置\"\r\n3. 将滚动条拉到最底 \"从不通知\"",
    "1. 開啟 \"控制台\" -> 進入 \"使用者帳戶和家庭安全\" -> 選擇 \"使用者帳戶\"\r\n2. 開啟 "
    "\"變更使用者帳戶控制設定\"\r\n3. 將滑動條拉到最底 \"不要通知\""};

// StepsFor returns this before it looks at os_minor, so the wording has to suit each system the
// intro can name.
constexpr Triple kFirewallSteps = {
    "Open \"Control Panel\" -> Double click \"Windows Firewall\" -> Select \"Enable\"",
    "开启 \"控制面板\" -> 进入 \"Windows防火墙\" -> 选择 \"启用\"",
    "開啟 \"控制台\" -> 進入 \"Windows防火牆\" -> 選擇 \"開啟\""};

// Does not say which driver or file is absent, so it fits several causes.
constexpr Triple kDriverMissing = {
    "The necessary driver or file didn't exist.",
    "驱动程序或档案不存在",
    "驅動程式或檔案不存在"};

constexpr Triple kNoSmartCardServiceAtStart = {
    "pcscd is not running: VexaKey needs this smart-card service to reach the USB key.\n"
    "Start it with \"sudo systemctl start pcscd\", then start VexaKey again.",
    "pcscd没有运行：VexaKey需要此智能卡服务才能存取USB Key。\n请以\"sudo systemctl start pcscd\"启动后，再重新开启VexaKey。",
    "pcscd沒有執行：VexaKey需要此智慧卡服務才能存取USB Key。\n請以\"sudo systemctl start pcscd\"啟動後，再重新開啟VexaKey。"};


// Main dialog

constexpr Triple kNoNic = {
    "No available NIC!",
    "沒有偵測到可用的网卡",
    "沒有偵測到可用的網卡"};

// For a card that exists but has no link; kNoNic covers the case of no usable card at all.
constexpr Triple kNicDisconnected = {
    "NIC disconnected!",
    "网卡没有联机",
    "網卡沒有連線"};

// The English text is two literals joined by the compiler; the blank at the end of the first keeps
// "again," and "keeping" apart. All three texts name the lib folder, so renaming it means editing
// each.
constexpr Triple kTokenLibraryMissing = {
    "VexaKey cannot start: its token library could not be loaded. Install VexaKey again, "
    "keeping the lib folder beside the program.",
    "VexaKey 无法启动：无法载入 USB Key 函数库。请重新安装 VexaKey，并保留程序旁的 lib 文件夹。",
    "VexaKey 無法啟動：無法載入 USB Key 函式庫。請重新安裝 VexaKey，並保留程式旁的 lib 資料夾。"};

constexpr Triple kCantOpenTools = {
    "Can't open tools directory !",
    "无法直接开启工具",
    "無法直接開啟工具"};

// A text of our own: the program worked in its tools folder, which it did not check.
constexpr Triple kWorkFolderRefused = {
    "VexaKey cannot use its work folder %s: it must be a folder of your own that only you may use "
    "(mode 0700), not a link. Remove it or set it right, then try again.",
    "VexaKey 无法使用工作文件夹 %s：它必须是只有您自己能使用的文件夹"
    "（权限 0700），而不是链接。请删除或更正后再试一次。",
    "VexaKey 無法使用工作資料夾 %s：它必須是只有您自己能使用的資料夾"
    "（權限 0700），而不是連結。請刪除或更正後再試一次。"};

// Texts of our own: the program had none for a refused router login.
constexpr Triple kRouterLoginRefused = {
    "The router refused the user name or password. Please check them and try again.",
    "路由器拒绝了用户名或口令，请检查后再试一次。",
    "路由器拒絕了使用者名稱或密碼，請檢查後再試一次。"};

constexpr Triple kKeyRouterLoginRefused = {
    "The router refused the user name or password of the USB key. Please ask your administrator to export "
    "the account data to the USB key again.",
    "路由器拒绝了USB Key中的用户名或口令，请联系管理员重新汇出用户数据到USB Key。",
    "路由器拒絕了USB Key中的使用者名稱或密碼，請聯絡管理員重新匯出用戶資料到USB Key。"};

// Worded as a question, so it needs a box that offers a choice, unlike the plain notices above.
constexpr Triple kConfirmDisconnect = {
    "Are you sure to terminate this VPN connection?",
    "你确定要中止VPN联机吗?",
    "你確定要中止VPN連線嗎?"};

constexpr Triple kConfirmSoftKeyOverAutoConnect = {
    "Function:\"Auto Connect\"\nwill be cancel if \"VexaSoftKey\" be switch on, ok?",
    "若使用VexaSoftKey功能\n自动连线功能将被关闭，\n是否接受?",
    "若使用VexaSoftKey功能，\n自動連線功能將被關閉，\n是否接受?"};

constexpr Triple kConfirmAutoRunOverAutoConnect = {
    "Function:\"Start with login\"\nwill be cancel if \"Auto Connect\" be switch on, ok?",
    "若使用登录时启动功能，\n自动连线功能将被关闭，\n是否接受?",
    "若使用登入時啟動功能，\n自動連線功能將被關閉，\n是否接受?"};

constexpr Triple kConfirmAutoConnectOverAutoRun = {
    "Function:\"Auto Connect\"will be cancel if\n\"Start with login\"\nbe switch on, ok?",
    "若使用自动连线功能，\n登录时启动功能将被关闭，\n是否接受?",
    "若使用自動連線功能，\n登入時啟動功能將被關閉，\n是否接受?"};

// Start-up entries are read as the session starts: nothing needs a restart of the PC.
constexpr Triple kNextLoginNotice = {
    "You have changed the Auto Connect setting: it takes effect at your next login.",
    "您已变更自动联机设定，将在下次登录时生效 !",
    "您已變更自動連線設定，將在下次登入時生效 !"};

}  // namespace vexakey::texts
