// The action, back, change and erase buttons, and ExitClient.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QListWidget>

#include <filesystem>

#include "dialog_connection_window.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/key/key_state.h"
#include "vexakey/messages/item_colour.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/key_messages.h"
#include "vexakey/texts/messages.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/work_folder/work_folder.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

constexpr int kMaxLoginFailures = 3;
constexpr std::string_view kToolsFolder = "tools";

}  // namespace

void CVPNClientDlg::OnBtnAction() {
  if (edition_.administrator && state::g_nPage != texts::PAGE_CHANGE_PIN) return AdminAction();
  switch (state::g_nPage) {
    case texts::PAGE_SOFTKEY_LOGIN:
      if (SoftKeyFieldsAccepted()) LoginAndEnterConnection(texts::PAGE_SOFTKEY_LOGIN);
      return;
    case texts::PAGE_LOGIN:
      LoginAndEnterConnection(texts::PAGE_LOGIN);
      return;
    case texts::PAGE_CHANGE_PIN: {
      // The page stays up, whatever the outcome.
      std::string old_pin = ControlText(1028), new_pin = ControlText(1031), confirm = ControlText(1032);
      Available(RunKeyJob(
          [&](key::KeyJobWindow& window) {
            return services_.features.key_jobs->ChangeUserPin(window, state::g_szReader, old_pin, new_pin, confirm);
          },
          JobButtons::kHold));
      state::WipeText(old_pin);
      state::WipeText(new_pin);
      state::WipeText(confirm);
      return;
    }
    case texts::PAGE_CONNECTION:
      ConnectOrDisconnect();
      return;
    default:  // the administrator edition's pages are AdminAction's
      return;
  }
}

bool CVPNClientDlg::SoftKeyFieldsAccepted() {
  std::string password = ControlText(1010);
  const FeatureResult result =
      services_.features.key_jobs->SoftKeyLogin(*this, ControlText(1008), ControlText(1009), password);
  state::WipeText(password);
  return Available(result);
}

void CVPNClientDlg::LoginAndEnterConnection(int page) {
  if (!NetworkAdapterReady()) return;
  if (state::g_szCmdLine.Automatic()) {
    std::string pin = TakeStartPin();
    // Without a PIN on the command line, the kept auto-connect PIN, else the default PIN.
    if (pin.empty() && services_.features.tray->StoredAutoConnectPin(&pin) != FeatureResult::kSuccess) {
      pin = key::g_DefaultPin.str();
    }
    SetControlText(1007, pin);
    state::WipeText(pin);
    HideToTray();
  }
  if (page == texts::PAGE_LOGIN && !PinLoginSucceeded()) return;
  key::g_nLoginFailures = 0;
  if (!WorkFolderEntered()) return;

  std::string pin = ControlText(1007);
  ClearSecretEdit(1007);
  EnterPage(texts::PAGE_CONNECTION);
  ShowHelpText();
  if (state::g_szCmdLine.Automatic()) {
    state::WipeText(pin);
    OnBtnAction();  // the connection starts without a click
    return;
  }
  StoreAutoConnectSetting(pin);
  state::WipeText(pin);
  // A login by hand turns the start-with-Windows setting off.
  startup::WriteRunValue(edition_.run_value_name, "");
  m_bAutoRun = false;
}

bool CVPNClientDlg::NetworkAdapterReady() {
  switch (services_.features.host_network->GetAdapterList()) {
    case AdapterState::kPresent:
      return true;
    case AdapterState::kNoNic:
      ShowMessage(texts::Pick(texts::kNoNic, state::g_nLanguage));
      return false;
    case AdapterState::kDisconnected:
      ShowMessage(texts::Pick(texts::kNicDisconnected, state::g_nLanguage));
      return false;
    case AdapterState::kNotAvailable:
      break;
  }
  ShowMessage(NotAvailableText(state::g_nLanguage));
  return false;
}

bool CVPNClientDlg::PinLoginSucceeded() {
  const std::string reader = ControlText(1029);  // the login takes the reader afresh from the list
  std::string pin = ControlText(1007);
  // The administrator edition ends at the third refusal without erasing: nothing to warn of.
  const bool next_refusal_erases = !edition_.administrator && key::g_nLoginFailures + 2 == kMaxLoginFailures;
  const auto warning = next_refusal_erases ? key::RefusalWarning::kLastTry : key::RefusalWarning::kNone;
  const FeatureResult result = RunKeyJob(
      [&](key::KeyJobWindow& window) {
        return services_.features.key_jobs->LoginWithPin(window, reader, pin, warning);
      },
      JobButtons::kHold);
  state::WipeText(pin);
  if (result == FeatureResult::kSuccess) return true;
  if (result == FeatureResult::kNotAvailable) {
    ShowMessage(NotAvailableText(state::g_nLanguage));
    return false;  // nothing was tried, so nothing counts
  }
  // Only a PIN the key refused counts: an empty field, a missing key, reader or
  // smart-card service, or a key that did not answer says nothing about the PIN.
  if (result != FeatureResult::kRefused) return false;
  if (++key::g_nLoginFailures >= kMaxLoginFailures) {
    // The administrator edition ends without erasing: the key may be one being provisioned.
    if (!edition_.administrator) {
      RunKeyJob(
          [&](key::KeyJobWindow& window) { return services_.features.key_jobs->EraseKeyToFactory(window, reader); },
          JobButtons::kHold);
    }
    ExitClient();
  }
  return false;
}

std::string CVPNClientDlg::TakeStartPin() {
  if (!services_.start_pin) return {};
  std::string pin = services_.start_pin->str();
  services_.start_pin->Wipe();  // one login uses it
  return pin;
}

bool CVPNClientDlg::WorkFolderEntered() {
  // getweb is found in the tools folder; it runs, and leaves its files, in the work folder.
  const std::filesystem::path tools = std::filesystem::path(m_szBaseDir) / kToolsFolder;
  if (!std::filesystem::is_directory(tools)) {
    ShowMessage(texts::Pick(texts::kCantOpenTools, state::g_nLanguage));
    return false;
  }
  platform::SetToolsFolder(tools);
  const work_folder::PreparedFolder work = work_folder::PrepareWorkFolder(edition_.work_folder_name);
  if (work.ready() && QDir::setCurrent(QString::fromStdString(work.folder.string()))) {
    work_folder_ = work.folder;
    return true;
  }
  AppendMessage(work.ready() ? "cannot enter the work folder " + work.folder.string() : work.Problem(),
                messages::MESSAGE_FAILURE);
  std::string text(texts::Pick(texts::kWorkFolderRefused, state::g_nLanguage));
  text.replace(text.find("%s"), 2, work.folder.string());
  ShowMessage(text);
  return false;
}

void CVPNClientDlg::StoreAutoConnectSetting(const std::string& pin) {
  if (!IsChecked(1094)) {
    startup::WriteRunValue(startup::kAutoStartValue, "");
    services_.features.tray->ForgetAutoConnectPin();
    return;
  }
  startup::WriteRunValue(startup::kAutoStartValue, m_szBaseDir + std::string(startup::kAutoStartCommand));
  // An empty PIN edit (the page already left) must not replace a kept PIN.
  if (!pin.empty()) services_.features.tray->KeepAutoConnectPin(pin);
}

void CVPNClientDlg::ConnectOrDisconnect() {
  if (ConnectRunning()) {
    CancelConnect();
    return;
  }
  const std::string caption = ControlText(1025);
  static_cast<QListWidget*>(Control(1037))->clear();
  // The connection resets its retry state before it starts either worker.
  if (caption == texts::Pick(texts::kConnectCaption, state::g_nLanguage)) {
    Available(services_.features.connection->ConnectWorker(*connection_window_));
  } else {
    Available(services_.features.connection->DisconnectWorker(*connection_window_));
  }
}

bool CVPNClientDlg::ConnectRunning() const {
  return state::g_nPage == texts::PAGE_CONNECTION && texts::InAnyLanguage(texts::kCancelCaption, ControlText(1025));
}

void CVPNClientDlg::CancelConnect() {
  // Greyed until the connect has ended; its ending gives the Connect caption back.
  SetEnabled(1025, false);
  Available(services_.features.connection->CancelConnect(*connection_window_));
}

void CVPNClientDlg::OnBtnBack() {
  const int page = state::g_nPage;
  switch (page) {
    case texts::PAGE_LOGIN:
      ExitClient();
      return;
    case texts::PAGE_CHANGE_PIN:
      for (const int id : {1028, 1031, 1032}) ClearSecretEdit(id);
      break;
    case texts::PAGE_CONNECTION:
      if (!LeaveConnectionPage()) return;
      break;
    case texts::PAGE_SOFTKEY_LOGIN:
      state::g_bSoftKey = false;
      ClearSecretEdit(1010);
      startup::WriteSoftKeyFlag("0");
      break;
    default:
      break;
  }
  // The administrator edition's group page goes back to its router login.
  const bool to_router_login = edition_.administrator && page == texts::PAGE_PROVISION;
  EnterPage(to_router_login     ? texts::PAGE_ROUTER_LOGIN
            : state::g_bSoftKey ? texts::PAGE_SOFTKEY_LOGIN
                                : texts::PAGE_LOGIN);
  services_.features.tray->UpdateTrayIcon(worker::TRAY_IDLE);
  ShowHelpText();
}

bool CVPNClientDlg::LeaveConnectionPage() {
  if (!texts::InAnyLanguage(texts::kDisconnectCaption, ControlText(1025))) return true;
  if (!AskYesNo(texts::Pick(texts::kConfirmDisconnect, state::g_nLanguage))) return false;
  services_.features.host_network->ApplyIpsecPolicy(tunnel::IPSEC_REMOVE, *this);  // also stops the echo timers
  return true;
}

void CVPNClientDlg::OnBtnChange(bool forced) {
  const bool soft_key = forced || ControlText(1036) == texts::kSoftKeyCaption;
  if (soft_key && !edition_.administrator) {
    if (IsChecked(1094)) {
      if (!forced && !AskYesNo(texts::Pick(texts::kConfirmSoftKeyOverAutoConnect, state::g_nLanguage))) return;
      startup::WriteRunValue(startup::kAutoStartValue, "");
      services_.features.tray->ForgetAutoConnectPin();
      static_cast<QAbstractButton*>(Control(1094))->setChecked(false);
    }
    startup::WriteSoftKeyFlag("1");
  }
  state::SetReader(ControlText(1029));
  if (!soft_key || edition_.administrator) {
    for (const int id : {1028, 1031, 1032}) ClearSecretEdit(id);
    EnterPage(texts::PAGE_CHANGE_PIN);
  } else {
    state::g_bSoftKey = true;
    EnterPage(texts::PAGE_SOFTKEY_LOGIN);
  }
  ShowHelpText();
}

void CVPNClientDlg::OnBtnErase() {
  if (!AskYesNo(texts::Pick(texts::kConfirmEraseKey, state::g_nLanguage))) return;
  for (const int id : {1025, 1026, 1059, 1036}) SetEnabled(id, false);
  const std::string reader = ControlText(1029);
  const FeatureResult result = RunKeyJob(
      [&](key::KeyJobWindow& window) { return services_.features.key_jobs->EraseKeyToFactory(window, reader); },
      JobButtons::kLeave);  // held above, with the erase and change buttons
  if (Available(result) && result == FeatureResult::kSuccess) {
    ShowMessage(texts::Pick(texts::kEraseKeyDone, state::g_nLanguage));
  }
  for (const int id : {1025, 1026, 1059, 1036}) SetEnabled(id, true);
}

void CVPNClientDlg::ShowKeyMessage(std::string_view text) { ShowMessage(text); }

void CVPNClientDlg::EnableActionButtons(bool enabled) {
  // The tray menu reads these buttons each time it opens, so it follows by itself.
  SetEnabled(1025, enabled);
  SetEnabled(1026, enabled);
}

void CVPNClientDlg::ExitClient() {
  if (exited_) return;  // a second path to the end (a reader callback, say) changes nothing
  services_.features.host_network->ApplyIpsecPolicy(tunnel::IPSEC_REMOVE, *this);
  EndStartedPrograms();
  if (!edition_.administrator) {
    std::string pin = IsChecked(1094) ? ControlText(1007) : std::string();
    StoreAutoConnectSetting(pin);
    state::WipeText(pin);
  }
  services_.features.tray->UpdateTrayIcon(worker::TRAY_DELETE);
  key::g_RememberedUserPin.Wipe();
  exited_ = true;
  if (services_.end_process) services_.end_process();
}

}  // namespace vexakey::app