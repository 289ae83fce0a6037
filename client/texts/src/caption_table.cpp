// The captions of the main dialog in one place: localised captions by control id, the
// captions of the two main buttons by page, and the texts that no language changes.
// Everything here is constexpr, so it is ready before any static initialiser asks.
#include <algorithm>
#include <array>

#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"

namespace vexakey::texts {

constexpr Triple kChangeCaption = {"Change", "变更口令", "變更密碼"};
constexpr Triple kConnectCaption = {"Connect", "进行连结", "連線"};
constexpr Triple kDisconnectCaption = {"Disconnect", "断开连接", "中斷連線"};
constexpr Triple kCancelCaption = {"Cancel", "取消", "取消"};

namespace {

// Spaces inside the texts are part of them: the labels are laid out around them.
constexpr std::array<ControlCaption, 19> kLocalisedCaptions = {{
    {1036, kChangeCaption},
    {1040, {"Pin Code : ", "口令 : ", "密碼 : "}},
    {1041, {"Old Pin Code : ", "  旧口令 :", "  舊密碼 :"}},
    {1042, {"New Pin Code : ", "  新口令 : ", "  新密碼 : "}},
    {1043, {"Confirm New Pin Code : ", "          确认新口令 : ", "          確認新密碼 : "}},
    {1044, {"Router IP : ", "路由器IP : ", "路由器IP : "}},
    {1045, {"Username : ", "用户名 : ", "使用者名稱 : "}},
    {1046, {"Password : ", "口令 : ", "密碼 : "}},
    {1047, {"Group Account : ", "群组用户 : ", "群組名稱 : "}},
    {1048, {"Host Name : ", "用户名称 : ", "用戶名稱 : "}},
    {1049, {"Message : ", "讯息 : ", "訊息 : "}},
    {1059, {"Erase Key to Factory Default", "还原为出厂默认值", "還原為出廠預設值"}},
    {1070, {"Bind MAC", "硬件绑定", "硬體綁定"}},
    {1073, {"MAC1 :", "MAC1地址 :", "MAC1地址 :"}},
    {1074, {"MAC2 :", "MAC2地址 :", "MAC2地址 :"}},
    {1094, {"Use Auto Connect on next time", "下次使用自动连线", "下次使用自動連線"}},
    {1095, {"(Please Change your PIN code if this is checked)", "(如果启用此选项强烈建议变更口令)",
            "(如果啟用此選項強烈建議變更密碼)"}},
    {1097, {"SSL Service Port  :", "SSL服务端口  :", "SSL通訊埠  :"}},
    {1102, {"WINS Server IP :  ", "WINS服务器IP :  ", "WINS伺服器IP :  "}},
}};

constexpr Triple kLogin = {"Login", "登入", "登入"};

// Indexed by DlgPage; page 4 starts with "Connect" (kDisconnectCaption once connected).
constexpr std::array<std::array<Triple, 2>, kDlgPageCount> kPageButtons = {{
    {{{"OK", "确认", "確定"}, {"Exit", "退出", "退出"}}},       // PAGE_LOGIN
    {{kLogin, kCancelCaption}},                                 // PAGE_ROUTER_LOGIN
    {{{"Export", "汇出", "匯出"}, kCancelCaption}},             // PAGE_PROVISION
    {{{"Change", "更改", "變更"}, kCancelCaption}},             // PAGE_CHANGE_PIN
    {{kConnectCaption, kCancelCaption}},                        // PAGE_CONNECTION
    {{kLogin, kCancelCaption}},                                 // PAGE_SOFTKEY_LOGIN
}};

struct FixedRange {
  int first_id;
  int last_id;
  std::string_view text;
};

constexpr std::array<FixedRange, 3> kFixedCaptions = {{
    {1084, 1093, "-"},
    {1103, 1105, "."},
    {1111, 1116, "__"},  // drawn in the background colour
}};

}  // namespace

std::span<const ControlCaption> LocalisedCaptions() { return kLocalisedCaptions; }

std::string_view LocalisedCaption(int id, int language) {
  const auto row = std::find_if(kLocalisedCaptions.begin(), kLocalisedCaptions.end(),
                                [id](const ControlCaption& caption) { return caption.id == id; });
  return row == kLocalisedCaptions.end() ? std::string_view() : Pick(row->text, language);
}

std::string_view FixedCaption(int id) {
  const auto range = std::find_if(kFixedCaptions.begin(), kFixedCaptions.end(),
                                  [id](const FixedRange& r) { return id >= r.first_id && id <= r.last_id; });
  return range == kFixedCaptions.end() ? std::string_view() : range->text;
}

ButtonCaptions PageButtonCaptions(int page, int language, bool connected) {
  if (!IsDlgPage(page)) return {};
  const auto& buttons = kPageButtons[static_cast<std::size_t>(page)];
  const Triple& action = (page == PAGE_CONNECTION && connected) ? kDisconnectCaption : buttons[0];
  return {Pick(action, language), Pick(buttons[1], language)};
}

}  // namespace vexakey::texts
