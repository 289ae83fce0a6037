#include "vexakey/texts/tray_texts.h"

namespace vexakey::texts {

constexpr Triple kStatusConnected = {"Status: Connected", "状态: 已连线", "狀態: 已連線"};
constexpr Triple kStatusDisconnected = {"Status: Disconnected", "状态: 未连线", "狀態: 未連線"};
constexpr Triple kStatusLinkFail = {"Status: Link fail", "状态: 连线失败", "狀態: 連線失敗"};

constexpr Triple kReturnToPrivilegeMode = {"Return to Privilege Mode", "回到上一页", "回到上一頁"};
constexpr Triple kReturnAndRelogin = {"Return to Main Page and re-login", "重新登录", "重新登錄"};

constexpr Triple kLogViewClose = {"Close", "关闭", "關閉"};

constexpr Triple kOkButton = {"OK", "确定", "確定"};
constexpr Triple kYesButton = {"Yes", "是", "是"};
constexpr Triple kNoButton = {"No", "否", "否"};

constexpr Triple kAboutItem = {"About", "关于", "關於"};
// The three numbers come in the same order in each language, so one argument list fits all: 2, 1
// and 3 give "VPN Client Version 2.1-RC3".
constexpr Triple kAboutVersionFormat = {"VPN Client Version %d.%d-RC%d", "VPN 客户端版本 %d.%d-RC%d",
                                        "VPN 客戶端版本 %d.%d-RC%d"};
// Separate from kOkButton because only the English agrees; the Chinese captions use another word.
constexpr Triple kAboutOk = {"OK", "确认", "確認"};
constexpr Triple kAboutRights = {"Copyright (C) 2026 VexaKey. All rights reserved.",
                                 "版权所有 (C) 2026 VexaKey，保留所有权利。",
                                 "版權所有 (C) 2026 VexaKey，保留所有權利。"};

namespace {

// Ids by language: English, Simplified Chinese, Traditional Chinese.
constexpr std::array<TrayItemText, kTrayItems.size()> kTrayItemTexts = {{
    {{32775, 32781, 32787}, {"About", "关于", "關於"}},
    {{32796, 32797, 32798}, {"Show log", "显示日志", "顯示日誌"}},
    {{32793, 32795, 32794}, {"Disable Auto Connect", "關闭自动联机", "關閉自動連線功能"}},
    {{32776, 32782, 32788}, {"Start with login", "登录时启动", "登入時啟動"}},
    {{32774, 32783, 32792}, {"Open", "打开", "開啟"}},
    {{32777, 32784, 32789}, {"Return to Main Page", "重新登录", "重新登入"}},
    {{32778, 32785, 32790}, {"Connect", "连接", "連接"}},
    {{32773, 32786, 32791}, {"Exit", "退出", "退出"}},
}};

}  // namespace

// The item is not range-checked. A surplus row in the table fails to compile, but a missing one is
// filled with empty values and does not.
const TrayItemText& TrayItemTextOf(TrayItem item) { return kTrayItemTexts[static_cast<std::size_t>(item)]; }

}  // namespace vexakey::texts
