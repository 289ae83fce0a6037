/*
 * Holds the connection's failure texts in three languages, and sets or empties the shared texts a
 * run reports with.
 */
#include "vexakey/connection/connection_texts.h"

#include <string>

#include "vexakey/host/host_texts.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {

constexpr Triple kNoRouterAddress = {
    "Account data error with no Router WAN IP address.",
    "用户数据错误，因为没有路由器WAN IP.",
    "使用者資料錯誤，因為沒有路由器WAN IP"};

constexpr Triple kVpnConnectionFailed = {
    "VPN connection failed !",
    "VPN连结失败",
    "VPN連線失敗"};

constexpr Triple kVpnConnectionStopped = {
    "VPN connection is stopped!",
    "VPN连线已断线!",
    "VPN連線已斷線!"};

void SetFailure(const Triple& text) { host::SetHostFailure(text); }

// A failed disconnect shows a message only when the box text is non-empty, so a leftover text has
// to go first.
void ClearFailure() {
  worker::g_szMsgBoxText.Set("");
  worker::g_szProgressText.Set("");
}

}  // namespace vexakey::connection
