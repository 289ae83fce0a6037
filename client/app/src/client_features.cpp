// The dialog features that are in place: the network check, the key jobs and the
// soft-key login checks.
#include "adapter_list.h"
#include "client/app/dialog_features.h"
#include "ipsec_dialog_posts.h"
#include "ipsec_policy.h"
#include "client/key/soft_key.h"
#include "client/state/program_state.h"
#include "platform/adapters.h"
#include "platform/launcher.h"

namespace client {
namespace {

// The dialog knows more outcomes than the key and policy calls report: a false here becomes
// kFailure, never kNotAvailable.
FeatureResult ResultOf(bool succeeded) { return succeeded ? FeatureResult::kSuccess : FeatureResult::kFailure; }

}  // namespace

// A null table pointer selects the system's own adapter table. The log goes to the base class,
// which still answers for the features not overridden here.
ClientFeatures::ClientFeatures(FeatureLog log, platform::AdapterTable* adapters)
    : NotYetAvailableFeatures(std::move(log)), adapters_(adapters ? *adapters : platform::SystemAdapterTable()) {}

// The network is checked afresh on every call. The disconnected case leaves the switch, so the
// last return also serves a value that matches none of the cases.
AdapterState ClientFeatures::GetAdapterList() {
  switch (vexakey::host::CheckNetwork(adapters_)) {
    case vexakey::host::NetworkState::kReady:
      return AdapterState::kPresent;
    case vexakey::host::NetworkState::kNoNic:
      return AdapterState::kNoNic;
    case vexakey::host::NetworkState::kDisconnected:
      break;
  }
  return AdapterState::kDisconnected;
}

FeatureResult ClientFeatures::ApplyIpsecPolicy(int mode, vexakey::WorkerRequestHandler& dialog) {
  // Only a removal comes from the dialog; an installation needs the router's values.
  vexakey::host::DialogThreadIpsecRequests requests(dialog);
  // The launcher is the system's, the working directory stays empty and policy requests go through
  // the dialog's handler. Both requests and host are locals, so nothing may hold on to them after
  // the call.
  vexakey::host::IpsecHost host{.launcher = platform::SystemLauncher(), .working_dir = {}, .dialog = requests};
  vexakey::host::TunnelParameters none;
  return ResultOf(vexakey::host::ApplyIpsecPolicy(mode, g_szOsClass, none, host));
}

// False from the key job becomes kFailure without any message from here.
FeatureResult ClientFeatures::LoginWithPin(vexakey::KeyJobWindow& window, const std::string& reader,
                                           const std::string& pin) {
  return ResultOf(vexakey::LoginWithPin(window, reader, pin));
}

// The reader argument is ignored, so g_szReader must already be set when this is called. The
// answer is kSuccess whatever becomes of the change; callers can't learn from it whether the PIN
// was changed.
FeatureResult ClientFeatures::ChangeUserPin(vexakey::KeyJobWindow& window, const std::string&,
                                            const std::string& old_pin, const std::string& new_pin,
                                            const std::string& confirm_pin) {
  // The change works on the reader in use (g_szReader), which the Change button set.
  vexakey::ChangeUserPin(window, old_pin, new_pin, confirm_pin);
  return FeatureResult::kSuccess;
}

FeatureResult ClientFeatures::EraseKeyToFactory(vexakey::KeyJobWindow& window, const std::string& reader) {
  return ResultOf(vexakey::EraseKeyToFactory(window, reader));
}

FeatureResult ClientFeatures::AnswerChallenge(vexakey::KeyJobWindow& window, const std::string& reader) {
  return ResultOf(vexakey::AnswerChallenge(window, reader));
}

// An empty refusal means the checks found no objection. Otherwise the text, in the current
// language, is shown in the window before kFailure goes back, so the caller needn't show its own.
FeatureResult ClientFeatures::SoftKeyLogin(vexakey::KeyJobWindow& window, const std::string& router_ip,
                                           const std::string& user, const std::string& password) {
  const std::string refusal = vexakey::CheckSoftKeyLogin(router_ip, user, password, g_nLanguage);
  if (refusal.empty()) return FeatureResult::kSuccess;
  window.ShowKeyMessage(refusal);
  return FeatureResult::kFailure;
}

}  // namespace client
