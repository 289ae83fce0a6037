// CVPNClientDlg: the client's one window. Its pages are groups of controls shown and
// hidden together; g_nPage says which page is up, and the action button 1025 and the
// back button 1026 change caption and meaning with it.
//
// Every control keeps its resource id: Control(1025) is the action button. The dialog
// runs on the GUI thread only; workers reach it through posted DialogMessageEvents, the
// token library's reader callbacks through queued calls.
#pragma once

#include <QDialog>

class QKeyEvent;

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/message_boxes.h"
#include "vexakey/app/token_readers.h"
#include "vexakey/key/secret_text.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/platform/os_version.h"
#include "vexakey/worker/request_dispatch.h"

class QShowEvent;
class QTimerEvent;

namespace vexakey::message_list_box {
class CMessageListBox;
}
namespace vexakey::messages {
class MessageReporter;
}

namespace vexakey::app {

using vexakey::message_list_box::CMessageListBox;
class DialogConnectionWindow;
class DialogTrayHost;
class LogShower;

// What the dialog works with besides its own controls. Every pointer must outlive the
// dialog.
struct DialogServices {
  MessageBoxes* boxes = nullptr;
  TokenReaders* readers = nullptr;
  DialogFeatures features;
  platform::Launcher* launcher = nullptr;  // runs the host checks' commands and the log's viewer
  std::function<std::optional<platform::OsVersion>()> os_version;
  std::string command_line;  // the process command line, without the PIN of "-P:"
  bool automatic_start = false;  // "-A" among the arguments: the start logs in and connects by itself
  std::string program_path;  // full path of the running program; its folder is the base directory
  key::SecretText* start_pin = nullptr;  // the command line's PIN, taken by the automatic login
  std::function<void()> end_process;  // the last step of ExitClient: exit code 0
};

class CVPNClientDlg : public QDialog, public worker::WorkerRequestHandler, public key::KeyJobWindow {
 public:
  CVPNClientDlg(const Edition& edition, DialogServices services, QWidget* parent = nullptr);
  ~CVPNClientDlg() override;
  CVPNClientDlg(const CVPNClientDlg&) = delete;
  CVPNClientDlg& operator=(const CVPNClientDlg&) = delete;

  // The control with resource id `id`, or null.
  QWidget* Control(int id) const;
  // Caption of a button, check box or label; text of an edit; current item of a combo.
  std::string ControlText(int id) const;

  // Start-up steps in their order; stops early when the token library fails (the
  // driver-missing message). Always true.
  bool OnInitDialog();

  void OnBtnAction();                   // 1025, Enter while 1025 is enabled
  void OnBtnBack();                     // 1026
  void OnBtnChange(bool forced = false);  // 1036; forced at start-up by the soft-key flag
  void OnBtnErase();                    // 1059
  void OnSelLanguage(int index);        // 1050
  void OnTitleClose();                  // the title bar's close button: asks first while connected
  void ShowHelpText();
  // Reads the readers' states into 1029; 0, or the token library's status.
  std::uint32_t RefreshReaders();
  // Every user-driven end: IPsec policy, the programs the client started and the reply
  // files they leave, auto-connect setting, tray icon, then the end.
  void ExitClient() override;
  // An end asked for from outside (a signal, the end of the desktop session): a live
  // connection is disconnected first, briefly; asked again, the client ends at once.
  void EndOnRequest(std::string_view why);
  // The process is ending with no window left (the display connection was lost): the
  // tunnel and what the started programs leave are taken away, nothing is shown.
  void EndWithoutWindow();
  void AppendMessage(std::string_view text, int colour);
  // Hides the window into the tray; where there is no tray it stays reachable, minimised,
  // and the message list says why once.
  void HideToTray();
  // "Show log": the log file in the desktop's viewer, or in a read-only view of the
  // window's own when no viewer can be started. The administrator edition keeps no log.
  void ShowLog();

  const std::string& BaseDir() const { return m_szBaseDir; }
  bool AutoRun() const { return m_bAutoRun; }
  bool Exited() const { return exited_; }
  // True when start-up stopped at the driver-missing message.
  bool StartupStopped() const { return startup_stopped_; }

  // WorkerRequestHandler: the dialog's side of WM_WORKER_REQUEST.
  void EnableButtons(std::intptr_t group) override;
  void DisableButtons(std::intptr_t group) override;
  void AddDetailLine(std::intptr_t colour) override;
  void AddProgressLine(std::intptr_t colour) override;
  void ShowMessageBox() override;
  void Repaint() override;
  void SetCaptions(std::intptr_t which) override;
  void SetTrayState(std::intptr_t operation) override;
  void EraseKey() override;
  void StartEcho() override;
  void StopTimers() override;
  void SetCloseRunValue(std::intptr_t which) override;
  void ReadFields(std::intptr_t which) override;
  void ProvisionPage(std::intptr_t step) override;

  // KeyJobWindow: what the key jobs tell the user and change in the window.
  void ShowKeyMessage(std::string_view text) override;
  void EnableActionButtons(bool enabled) override;

 protected:
  bool event(QEvent* event) override;
  void reject() override;  // Escape and the close command
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;  // window menu 184
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;   // brings the window up with the keyboard
  void changeEvent(QEvent* event) override;     // activated by the user: automatic mode ends

 private:
  // Construction.
  void CreateControls();
  void ConnectControls();

  // Pages and texts.
  void ShowPage(int page);
  void EnterPage(int page);  // ShowPage, button captions, focus
  void SetControlText(int id, std::string_view text);
  // Disabling the control with the focus moves the focus on; enabling it brings it back.
  void SetEnabled(int id, bool enabled);
  // The current page's first field takes the keyboard focus, or takes it once enabled.
  void FocusPageField();
  // Automatic mode on a desktop with a tray: the window stays hidden however it is asked
  // to show.
  bool BelongsInTray() const;
  void ApplyCaptions(int language);
  void ShowVersionLabel();
  void ClearSecretEdit(int id);
  bool IsChecked(int id) const;
  void ShowMessage(std::string_view text);
  bool AskYesNo(std::string_view text);
  // kSuccess goes on; kNotAvailable is told to the user; false to stop.
  bool Available(FeatureResult result);

  // Start-up steps.
  void ClassifyOs();
  std::uint32_t ListAndWatchReaders();
  void ReadStartWithWindows();
  void ReadAutoConnectBox();
  void StartAutomatically();
  void ResumeSoftKey();

  // Key jobs run off the dialog's thread (key_job_thread.h) while the window stays
  // responsive, with a busy cursor. A job the user started holds the action and back
  // buttons meanwhile; a worker's request leaves them to the worker.
  enum class JobButtons { kHold, kLeave };
  FeatureResult RunKeyJob(const std::function<FeatureResult(key::KeyJobWindow&)>& job, JobButtons buttons);
  bool key_job_running_ = false;
  bool readers_changed_in_job_ = false;  // the refresh waits: the job reads g_szReader

  // Button steps.
  void LoginAndEnterConnection(int page);
  bool SoftKeyFieldsAccepted();
  bool NetworkAdapterReady();
  bool PinLoginSucceeded();
  std::string TakeStartPin();  // the command line's PIN, wiped where it was kept
  bool WorkFolderEntered();
  void StoreAutoConnectSetting(const std::string& pin);
  void ConnectOrDisconnect();
  // A connect runs: on page 4 the action button reads Cancel, and cancels it.
  bool ConnectRunning() const;
  void CancelConnect();
  bool LeaveConnectionPage();

  // Ends (vpn_client_dlg_end.cpp).
  bool Connected() const;  // the action button reads Disconnect
  void EndAfterKeyPulled();
  void DisconnectThenExit();
  void EndStartedPrograms();
  void SwitchSoftKeyOn(bool forced);

  // The administrator edition's pages (vpn_client_dlg_admin.cpp).
  void AdminAction();
  void EnterRouterLoginPage();
  void SetGroupPageEnabled(bool enabled);
  void ReadAdminPage(std::intptr_t which);        // request 13
  void AdminProvisionStep(std::intptr_t step);    // request 14
  void ShowGroupPage();
  void VerifyPinBeforeExport();
  // Checks the MAC octet or WINS byte edits (`edits` is one of the two groups); on a
  // refusal the message is shown and the refused edit has the focus, its text selected.
  bool OctetGroupAccepted(std::span<const int> edits);
  void FocusAndSelect(int id);
  void ConnectOctetEdits();
  void OnOctetEdited(int id);
  bool eventFilter(QObject* watched, QEvent* event) override;  // an octet edit losing the focus

  // Private messages; `waited` when a worker waits for the handler to end.
  void OnDialogMessage(int message, std::intptr_t w_param, std::intptr_t l_param, bool waited);
  static int OnReaderChange(void* user);
  // The reader list afresh, then RefreshReaders: a reader may have come or gone.
  void OnReadersChanged();
  // Reads the reader list into reader_list_ (empty when it cannot be read) and registers
  // the callbacks with each reader not watched yet; 0, or the first failure.
  std::uint32_t WatchListedReaders();

  // The connection's and the tray's views of the dialog reach its timers, message boxes
  // and controls.
  friend class DialogConnectionWindow;
  friend class DialogTrayHost;

  Edition edition_;
  DialogServices services_;
  std::unique_ptr<DialogConnectionWindow> connection_window_;
  std::unique_ptr<DialogTrayHost> tray_host_;
  bool told_no_tray_ = false;
  int refocus_ = 0;  // the control that takes the focus back when it is enabled
  std::map<int, QWidget*> controls_;
  CMessageListBox* message_list_ = nullptr;
  std::unique_ptr<messages::MessageReporter> reporter_;
  std::unique_ptr<LogShower> log_shower_;     // made at the first "Show log"
  std::vector<std::string> reader_list_;      // read afresh at every arrival or removal
  std::vector<std::string> watched_readers_;  // every name the callbacks were registered for
  bool callbacks_registered_ = false;

  std::string m_szBaseDir;
  std::filesystem::path work_folder_;  // the work folder once entered at the login; empty before
  bool m_bAutoRun = false;
  int echo_timer_ = 0;
  int poll_timer_ = 0;
  bool exited_ = false;
  bool ending_ = false;  // a disconnect before the end runs: no message box may hold it up
  bool startup_stopped_ = false;
  bool host_checks_failed_ = false;  // UAC on or firewall off on Vista and 7
  bool checking_mac_ = false;        // while set, the MAC edits' notifications do nothing
  bool checking_wins_ = false;       // the same for the WINS edits
};

}  // namespace vexakey::app