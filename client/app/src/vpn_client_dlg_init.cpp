// OnInitDialog: the ordered start-up work before the user can act.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <filesystem>

#include "host_warnings.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/key/default_pin.h"
#include "vexakey/key/key_reach.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/texts/language.h"
#include "vexakey/texts/messages.h"
#include "vexakey/tunnel/ipsec_policy.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"
#include "UTAPI.h"

namespace vexakey::app {
namespace {

// The base directory is the program's own folder, however the program was started: the
// working directory and the command line do not name it reliably (a start by a relative
// path, through a link, by a PATH lookup or from a login session's home folder).
std::string FolderOf(const std::string& program_path) {
  return std::filesystem::path(program_path).parent_path().string();
}

}  // namespace

bool CVPNClientDlg::OnInitDialog() {
  key::LoadDefaultPin();  // the key jobs' officer PIN, kept for the whole run
  state::g_bSoftKey = false;
  tunnel::g_bIpsecApplied = false;
  state::g_nPage = texts::PAGE_LOGIN;
  state::g_nLanguage = texts::kStartLanguage;
  static_cast<QComboBox*>(Control(1050))->setCurrentIndex(texts::kStartLanguage);
  ApplyCaptions(texts::kStartLanguage);
  ShowVersionLabel();
  ShowPage(texts::PAGE_LOGIN);
  FocusPageField();  // the PIN, ready to be typed when the window shows
  Control(1059)->setVisible(edition_.administrator);
  ClassifyOs();
  m_szBaseDir = FolderOf(services_.program_path);
  update();

  if (const std::uint32_t status = ListAndWatchReaders(); status != 0) {
    // The dialog stays on the login page; none of the later steps run.
    startup_stopped_ = true;
    ShowHelpText();  // the login page explains itself even so
    // A smart-card service that is not running is no missing driver: say how to start it.
    const bool no_service = key::SmartCardServiceMissing(status);
    ShowMessage(
        texts::Pick(no_service ? texts::kNoSmartCardServiceAtStart : texts::kDriverMissing, state::g_nLanguage));
    return true;
  }
  ReadStartWithWindows();
  // Clearing the IPsec-applied flag belongs to the connection result handling.
  services_.features.tray->UpdateTrayIcon(worker::TRAY_ADD);
  update();
  if (edition_.administrator) return true;  // no hidden start, no auto connect, no soft key
  ReadAutoConnectBox();
  StartAutomatically();
  ResumeSoftKey();
  return true;
}

void CVPNClientDlg::ClassifyOs() {
  const std::optional<platform::OsVersion> version = services_.os_version();
  tunnel::g_szOsClass = tunnel::OsClassOf(version);
  if (!tunnel::NeedsHostChecks(version)) return;
  const HostCheckOutcome outcome = RunHostChecks(*services_.launcher, *version, state::g_nLanguage);
  for (const std::string& warning : outcome.warnings) ShowMessage(warning);
  // An automatic start then behaves like a start by hand, so the warnings stay in view.
  if (outcome.AnyFailed()) host_checks_failed_ = true;
}

std::uint32_t CVPNClientDlg::ListAndWatchReaders() {
  if (const std::uint32_t status = WatchListedReaders(); status != 0) return status;
  // A USB key is a reader of its own: one plugged in later shows as a reader appearing. A
  // token library without reader notifications still reports the readers listed now.
  if (services_.readers->SetDevChgFunc(UT_READER_NOTIFICATION, OnReaderChange, OnReaderChange, this) == 0) {
    watched_readers_.push_back(UT_READER_NOTIFICATION);
    callbacks_registered_ = true;
  }
  return RefreshReaders();
}

std::uint32_t CVPNClientDlg::WatchListedReaders() {
  std::vector<std::string> readers;
  const std::uint32_t listed = services_.readers->ListReaders(&readers);
  reader_list_ = listed == 0 ? std::move(readers) : std::vector<std::string>();
  if (listed != 0) return listed;
  for (const std::string& reader : reader_list_) {
    if (std::find(watched_readers_.begin(), watched_readers_.end(), reader) != watched_readers_.end()) continue;
    const std::uint32_t status = services_.readers->SetDevChgFunc(reader, OnReaderChange, OnReaderChange, this);
    if (status != 0) return status;
    watched_readers_.push_back(reader);
    callbacks_registered_ = true;
  }
  return 0;
}

void CVPNClientDlg::ReadStartWithWindows() {
  const std::string value = startup::ReadRunValue(edition_.run_value_name);
  m_bAutoRun = !value.empty() && value == services_.program_path;
}

void CVPNClientDlg::ReadAutoConnectBox() {
  if (!startup::ReadRunValue(startup::kAutoStartValue).empty())
    static_cast<QAbstractButton*>(Control(1094))->setChecked(true);
}

void CVPNClientDlg::StartAutomatically() {
  state::SetCmdLine(services_.command_line, services_.automatic_start);
  if (host_checks_failed_) state::g_szCmdLine.Clear();
  if (!state::g_szCmdLine.Automatic()) return;
  OnBtnAction();
}

// The flag brings the soft-key page back only while no USB key is inserted: with a key in a
// reader, the PIN page comes first, so that a PIN typed out of habit does not land, in the
// clear, in the router address field. The flag stays for the next start.
void CVPNClientDlg::ResumeSoftKey() {
  if (!state::g_szReader.empty()) return;
  const std::optional<std::string> flag = startup::ReadSoftKeyFlag();
  if (flag && flag->find('1') != std::string::npos) OnBtnChange(true);
}

}  // namespace vexakey::app