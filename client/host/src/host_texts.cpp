// The host-network steps' message triples, as the program has them.
#include "vexakey/host/host_texts.h"

#include <string>

#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::host {

constexpr Triple kMacNotValid = {
    "This VexaKey can't work on this PC because the MAC Address is not valid. Please contact your network manager.",
    "VexaKey 绑定的 MAC 地址和此电脑的 MAC 地址不符，请联系管理员",
    "VexaKey綁定的MAC地址和此電腦的MAC地址不符, 請聯繫管理員"};

constexpr Triple kDetectMacFail = {
    "Detect MAC of NIC fail!",
    "侦测网卡的MAC失败",
    "偵測網卡的MAC失敗"};

void SetHostFailure(const Triple& text) {
  worker::g_szMsgBoxText.Set(std::string(texts::Pick(text, state::g_nLanguage)));
  worker::g_szProgressText.Set(std::string(text.en));
}

}  // namespace vexakey::host
