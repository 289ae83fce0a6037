// The run's loop, its preparations and its endings.
#include <array>

#include "connect_run.h"
#include "connect_worker.h"
#include "connection_state.h"
#include "fallback.h"
#include "in_use.h"
#include "vexakey/connection/connection_texts.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/host/local_addresses.h"
#include "vexakey/host/local_macs.h"
#include "vexakey/host/mac_binding.h"
#include "vexakey/host/wins_server.h"
#include "vexakey/key/key_state.h"
#include "vexakey/router/reply_files.h"
#include "vexakey/router/router_texts.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/messages.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::connection {
namespace {

WanSlots SlotsOfProfile() {
  WanSlots wan;
  for (int i = 0; i < kWanSlots; ++i) wan[i] = key::g_AccountProfile.router_address[i];
  return wan;
}

// Entry `index` (1-based) of a local address table column; "" outside the table.
const std::string& LocalEntryAt(const std::array<std::string, host::kMaxLocalAddresses>& column, int index) {
  static const std::string kNone;
  return index >= 1 && index <= host::kMaxLocalAddresses ? column[index - 1] : kNone;
}

}  // namespace

void ConnectWorker(ConnectionHost& host, WorkerDialog& dialog) { ConnectRun(host, dialog).Run(); }

void ConnectWorker(ConnectionHost& host, WorkerDialog& dialog, router::GetwebStop& cancel) {
  ConnectRun(host, dialog, &cancel).Run();
}

ConnectRun::ConnectRun(ConnectionHost& host, WorkerDialog& dialog, router::GetwebStop* cancel)
    : host_(host), dialog_(dialog), cancel_(cancel), runner_(host.launcher, host.directory) {
  // The runner's stop is for a request in flight, while Cancelled() catches a cancel between
  // steps. The run keeps a pointer to it, so the stop must outlive the run.
  if (cancel_) runner_.ObeyStop(*cancel_);
}

// Tunnel() wipes the key after use; this covers a run that ends between the response and the
// tunnel, as a cancel there does.
ConnectRun::~ConnectRun() { state::WipeText(tunnel_.psk); }

void ConnectRun::Run() {
  Next next = Next::kNewPass;
  while (next != Next::kEnd) {
    // CancelledEnding returns kEnd, so the switch then does nothing and the loop ends.
    if (Cancelled()) next = CancelledEnding();
    switch (next) {
      case Next::kNewPass:
        next = Pass();
        break;
      case Next::kChallenge:
        next = Challenge();
        break;
      case Next::kResponse:
        next = Response();
        break;
      case Next::kTunnel:
        next = Tunnel();
        break;
      case Next::kEnd:
        break;
    }
  }
}

// Prepares one attempt with one local address, router address and port; every fallback comes back
// here. The position is read from the globals and fields that FallBackOr moved, so what is done
// once per connect is kept to the first pass.
ConnectRun::Next ConnectRun::Pass() {
  ClearFailure();
  tunnel::g_szOsClass = tunnel::OsClassOf(host_.os_version ? host_.os_version() : std::nullopt);
  const host::AdapterList primary = host::GetAdapterList(host_.adapters, false);
  if (primary.empty()) {
    SetFailure(texts::kNoNic);
    dialog_.MessageBox();
    dialog_.Post(worker::REQ_ENABLE_BUTTONS, 0);
    dialog_.MenuRefresh();
    return Next::kEnd;  // the automatic-mode mark stays: nothing was tried
  }
  host::g_szLocalIp = primary.front().address;
  host::LocalAddressTable& locals = host::g_LocalAddressTable;
  // Together the conditions mark the first pass. Without port_changed_, a pass back at the first
  // router and local address with another port would read the profile again and put the profile's
  // port back into g_szPort.
  if (g_nInterfaceIndex == 1 && locals.index == 1 && !port_changed_ && !FirstPassPreparations()) {
    return FailureEnding(std::nullopt);
  }
  if (g_nInterfaceIndex == 1) g_nInterfaceCount = HighestNonEmptySlot(SlotsOfProfile());
  if (locals.count > 0) {
    host::g_szLocalIp = LocalEntryAt(locals.ip, locals.index);
    if (state::g_bSoftKey) host::g_szLocalMac = LocalEntryAt(locals.mac, locals.index);
  }
  if (!ChooseRouterAddress()) {
    SetFailure(kNoRouterAddress);
    return FailureEnding(std::nullopt);
  }
  FlushArpCache(host_);
  offered_version_ = "2";
  // Every request of the pass goes to the profile's router: pinned to its certificate.
  // Set on each pass, as only the first of a connect reads the profile.
  runner_.PinRouterCertificate(RouterCertificateInUse());
  return Next::kChallenge;
}

// The order matters: the profile comes first, since the port, the MAC binding and the WINS server
// are taken from it, and the local addresses are read before DetectLocalMacs, which works with
// their table. False makes Pass() end the run without a fallback, with the texts the failed step
// left.
bool ConnectRun::FirstPassPreparations() {
  dialog_.Post(worker::REQ_DISABLE_BUTTONS, 0);
  dialog_.MenuRefresh();
  Repaint();
  if (host_.read_profile() != 1) return false;
  g_szPort = key::g_AccountProfile.port.empty() ? "443" : key::g_AccountProfile.port;
  if (host::MacBindingApplies(key::g_AccountProfile) && !host::CheckMacBinding(host_.adapters, key::g_AccountProfile)) {
    return false;
  }
  const std::string os_class = tunnel::g_szOsClass;
  host::ReadLocalAddresses(host::g_LocalAddressTable, os_class, {host_.launcher, host_.adapters, host_.directory});
  if (state::g_bSoftKey &&
      !host::DetectLocalMacs(host_.adapters, host::g_LocalAddressTable, host::g_szLocalIp)) {
    return false;
  }
  const host::WinsHost wins{host_.launcher, host_.directory,
                            [this](std::string_view english) { dialog_.ProgressLine(english, kOrdinary); }};
  host::SetWinsServer(key::g_AccountProfile.wins_server, os_class, wins);
  return true;
}

bool ConnectRun::ChooseRouterAddress() {
  const WanSlots wan = SlotsOfProfile();
  if (state::g_bSoftKey) {
    g_szRouterAddr = wan[0];
    return true;
  }
  // The search starts at the current index and skips empty slots: with slots 1 and 3 filled and
  // the index at 2, slot 3 is taken, the index moves to 3 and wan[2] is read.
  if (const std::optional<int> slot = FirstNonEmptySlot(wan, g_nInterfaceIndex, g_nInterfaceCount)) {
    g_nInterfaceIndex = *slot;
    g_szRouterAddr = wan[*slot - 1];
    return true;
  }
  const host::LocalAddressTable& locals = host::g_LocalAddressTable;
  // Another local address is left: the fallback order moves on to it.
  g_szRouterAddr.clear();
  // At local address 1 of 2 the pass goes on with an empty router address and leaves the move to
  // the fallback order; at 2 of 2 this is false and the run ends with kNoRouterAddress.
  return locals.index < locals.count && locals.count > 1;
}

ConnectRun::Next ConnectRun::FallBackOr(const std::function<Next()>& nothing_left) {
  // A step that failed because the user cancelled: nothing else is tried.
  if (Cancelled()) return CancelledEnding();
  host::LocalAddressTable& locals = host::g_LocalAddressTable;
  // TakeFallback works on this copy, and its changes are stored only when it returns a line. With
  // nothing left, the globals keep the position of the failed attempt.
  FallbackPosition position{locals.index, locals.count, g_nInterfaceIndex, g_nInterfaceCount,
                            port_try_,    port_changed_, g_szPort};
  const std::optional<std::string> line = TakeFallback(position, SlotsOfProfile(), locals);
  if (!line) return nothing_left();
  locals.index = position.local_index;
  g_nInterfaceIndex = position.interface_index;
  port_try_ = position.port_try;
  port_changed_ = position.port_changed;
  g_szPort = position.port;
  dialog_.DetailLine(*line, kOrdinary);
  Repaint();
  return Next::kNewPass;
}

ConnectRun::Next ConnectRun::UnusableReply(std::optional<std::string> reply) {
  // Capturing reply by reference holds because FallBackOr calls the lambda before it returns or
  // not at all.
  return FallBackOr([this, &reply] {
    SetFailure(router::kAccountDataFail);
    return FailureEnding(std::move(reply));
  });
}

ConnectRun::Next ConnectRun::RetryChallenge() {
  if (Cancelled()) return CancelledEnding();
  ++challenge_try_;
  dialog_.ProgressLine("Return to challenge response protocol and connect again.", kOrdinary);
  // Pass() is skipped, so the address, the port and a version lowered by a downgrade stay as they
  // are.
  return Next::kChallenge;
}

// The message box appears only when a step has set a text; a reply without one gets the general
// failure line in the list instead. With neither, only the common ending runs.
ConnectRun::Next ConnectRun::FailureEnding(std::optional<std::string> reply, const std::string& status) {
  if (reply) {
    if (const std::optional<std::string> line = router::FailedReplyLine(*reply, status)) {
      dialog_.DetailLine(*line, kOrdinary);
    }
    // This may be the reply to the response request, which holds the preshared key, so it is wiped
    // once its line has been drawn from it.
    state::WipeText(*reply);
    if (worker::g_szMsgBoxText.Get().empty()) dialog_.DetailLine(kVpnConnectionFailed.en, kFailure);
  }
  if (!worker::g_szMsgBoxText.Get().empty()) {
    dialog_.ProgressLine(worker::g_szProgressText.Get(), kFailure);
    dialog_.MessageBox();
  }
  return CommonEnding();
}

ConnectRun::Next ConnectRun::CommonEnding(worker::TrayOperation tray_state) {
  dialog_.Post(worker::REQ_ENABLE_BUTTONS, 0);
  dialog_.MenuRefresh();
  dialog_.Post(worker::REQ_SET_CAPTIONS, worker::CAPTIONS_CONNECT);
  dialog_.Post(worker::REQ_TRAY_STATE, tray_state);
  Repaint();
  state::g_szCmdLine.Clear();  // automatic mode ends
  return Next::kEnd;
}

bool ConnectRun::Cancelled() const { return cancel_ && cancel_->Stopped(); }

ConnectRun::Next ConnectRun::CancelledEnding() {
  ClearFailure();  // a wait the cancel ended may have left its texts
  // The result handler removes a tunnel this connect installed; a cancelled connect has
  // it try no other address.
  if (tunnel::g_bIpsecApplied) dialog_.VpnResult(0);
  // What a getweb that was ended or a step that was left may have left behind.
  router::DeleteReplyFiles(host_.directory);
  dialog_.ProgressLine(kConnectCancelledLine, kOrdinary);
  // A cancel is the user's choice and no link failure, so the tray goes to idle instead of the
  // default state.
  return CommonEnding(worker::TRAY_IDLE);
}

void ConnectRun::Repaint() { dialog_.Post(worker::REQ_REPAINT, 0); }

}  // namespace vexakey::connection
