// Why the tunnel cannot be set up, as the program tells it.
#include "vexakey/tunnel/tunnel_texts.h"

namespace vexakey::tunnel {

namespace {

constexpr Triple kSwanctlNotInstalled = {
    "The VPN tunnel cannot be set up: strongSwan's swanctl is not installed on this PC. "
    "See \"The tunnel on Linux\" in the VexaKey README.",
    "无法建立VPN隧道：此计算机未安装strongSwan的swanctl。请参阅VexaKey README的“The tunnel on Linux”一节。",
    "無法建立VPN通道：此電腦未安裝strongSwan的swanctl。請參閱VexaKey README的「The tunnel on Linux」一節。"};

constexpr Triple kCharonNotRunning = {
    "The VPN tunnel cannot be set up: strongSwan's charon is not running, or this user may not use its socket. "
    "See \"The tunnel on Linux\" in the VexaKey README.",
    "无法建立VPN隧道：strongSwan的charon未运行，或此用户无权使用它的socket。请参阅VexaKey README的“The tunnel on Linux”一节。",
    "無法建立VPN通道：strongSwan的charon未執行，或此使用者無權使用它的socket。請參閱VexaKey README的「The tunnel on Linux」一節。"};

constexpr Triple kCharonBusy = {
    "The VPN tunnel cannot be set up: strongSwan's charon holds other connections, which the client must not "
    "unload. See \"The tunnel on Linux\" in the VexaKey README.",
    "无法建立VPN隧道：strongSwan的charon已载有其他连接，客户端不能卸载它们。请参阅VexaKey README的“The tunnel on Linux”一节。",
    "無法建立VPN通道：strongSwan的charon已載有其他連線，用戶端不能卸載它們。請參閱VexaKey README的「The tunnel on Linux」一節。"};

constexpr Triple kNoTunnelFolder = {
    "The VPN tunnel cannot be set up: there is no private folder for its connection file (neither "
    "XDG_RUNTIME_DIR nor HOME is set). See \"The tunnel on Linux\" in the VexaKey README.",
    "无法建立VPN隧道：没有存放连接文件的私人文件夹（XDG_RUNTIME_DIR和HOME均未设置）。请参阅VexaKey README的“The tunnel on Linux”一节。",
    "無法建立VPN通道：沒有存放連線檔案的私人資料夾（XDG_RUNTIME_DIR和HOME皆未設定）。請參閱VexaKey README的「The tunnel on Linux」一節。"};

}  // namespace

const Triple& StrongswanProblemText(StrongswanProblem problem) {
  switch (problem) {
    case StrongswanProblem::kNotInstalled:
      return kSwanctlNotInstalled;
    case StrongswanProblem::kCharonBusy:
      return kCharonBusy;
    case StrongswanProblem::kNoTunnelFolder:
      return kNoTunnelFolder;
    case StrongswanProblem::kNone:
    case StrongswanProblem::kCharonNotRunning:
      break;
  }
  return kCharonNotRunning;
}

}  // namespace vexakey::tunnel
