/*
 * Takes a start from the instance lock to the end of the event loop. StartupPathFor turns the
 * lock's outcome and the arguments into one path; Run acts on it and returns early for the paths
 * that need no dialog. RunDialog wires the services, builds the dialog and runs the loop. The
 * signal handler and the session manager both end the client through the dialog's EndOnRequest,
 * while an exit() from inside the loop reaches the dialog through a global pointer and an atexit
 * handler.
 */
#include "vpn_client_app.h"

#include <QApplication>
#include <QPalette>
#include <QSessionManager>

#include <csignal>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "end_signals.h"
#include "vexakey/app/command_switches.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/message_boxes.h"
#include "vexakey/app/token_readers.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/platform/instance_lock.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/platform/program_path.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/os_class.h"

namespace vexakey::app {
namespace {

const QColor kDialogBackground(224, 224, 224);
const QColor kDialogText(0, 0, 0);

void SetDialogColours(QApplication& app) {
  QPalette palette = app.palette();
  palette.setColor(QPalette::Window, kDialogBackground);
  palette.setColor(QPalette::WindowText, kDialogText);
  app.setPalette(palette);
}

std::string EndSignalLine(int signal) {
  const char* name = signal == SIGTERM  ? "SIGTERM"
                     : signal == SIGHUP ? "SIGHUP"
                     : signal == SIGINT ? "SIGINT"
                                        : "a signal";
  return std::string("The client was asked to end (") + name + "): a VPN connection is ended first.";
}

// The dialog while its loop runs. The display's loss ends the process through exit()
// from inside the loop; what the dialog set up must not outlive it.
CVPNClientDlg* g_running_dialog = nullptr;

// Once RunDialog has returned the pointer is null, so a normal end of the process does nothing
// here.
void EndRunningDialogAtExit() {
  if (g_running_dialog) g_running_dialog->EndWithoutWindow();
}

// Scope guard for g_running_dialog. It must be declared after the dialog it names, so that it is
// destroyed first and the pointer never refers to a destroyed dialog.
class RunningDialog {
 public:
  explicit RunningDialog(CVPNClientDlg& dialog) {
    // A function-local static is initialised once, so the handler is registered once however many
    // guards are made.
    static const bool registered = std::atexit(EndRunningDialogAtExit) == 0;
    (void)registered;
    g_running_dialog = &dialog;
  }
  ~RunningDialog() { g_running_dialog = nullptr; }
  RunningDialog(const RunningDialog&) = delete;
  RunningDialog& operator=(const RunningDialog&) = delete;
};

}  // namespace

StartupPath StartupPathFor(bool another_instance_runs, std::span<char* const> arguments) {
  // The lock outranks the switches: a second start with "Embedding" ends at once and does not run
  // a second loop.
  if (another_instance_runs) return StartupPath::kSecondInstance;
  switch (FindComSwitch(arguments)) {
    case ComSwitch::kRegServer:
    case ComSwitch::kUnregServer:
      return StartupPath::kExitAtOnce;
    case ComSwitch::kEmbedding:
    case ComSwitch::kAutomation:
      return StartupPath::kNoWindow;
    case ComSwitch::kNone:
      break;
  }
  return StartupPath::kDialog;
}

int CVPNClientApp::Run(int argc, char** argv, StartCommand& start) {
  // Local to Run, so the lock object lives until the event loop has ended.
  const platform::InstanceLock instance(edition_.instance_lock_name);
  const std::span<char* const> arguments(argv, static_cast<std::size_t>(argc));
  const StartupPath path = StartupPathFor(instance.creation() == platform::InstanceLock::kAlreadyExists, arguments);
  if (path == StartupPath::kSecondInstance || path == StartupPath::kExitAtOnce) return 0;
  // Joined before QApplication is built, because its constructor removes the arguments it
  // recognises from argv.
  const std::string command_line = JoinCommandLine(std::vector<std::string>(argv, argv + argc));

  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);  // the client lives on in the tray while hidden
  if (path == StartupPath::kNoWindow) return app.exec();
  SetDialogColours(app);
  return RunDialog(command_line, start);
}

int CVPNClientApp::RunDialog(const std::string& command_line, StartCommand& start) {
  QtMessageBoxes boxes;
  ClientFeatures features(edition_.administrator);
  DialogServices services;
  services.boxes = &boxes;
  services.readers = &UtapiReaders();
  services.features = features.Parts();
  services.launcher = &platform::SystemLauncher();
  services.os_version = tunnel::CurrentOsVersion;
  services.command_line = command_line;
  services.automatic_start = start.automatic;
  services.program_path = platform::OwnProgramPath().string();
  services.start_pin = &start.pin;
  // Ends a running loop only. Before exec() the call has no effect, which is why RunDialog asks
  // Exited() after OnInitDialog.
  services.end_process = [] { QCoreApplication::exit(0); };

  // The services hold plain pointers to boxes, features and the start PIN. The locals are declared
  // before the dialog and so outlive it.
  CVPNClientDlg dialog(edition_, std::move(services));
  const RunningDialog running(dialog);
  // The callback holds the dialog by reference, so this object too must come after the dialog and
  // go before it.
  const EndSignals end_signals([&dialog](int signal) { dialog.EndOnRequest(EndSignalLine(signal)); });
  // With the dialog as context object, Qt drops the connection when the dialog is destroyed.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &dialog, [&dialog](QSessionManager&) {
    dialog.EndOnRequest("The desktop session is ending: a VPN connection is ended first.");
  });
  dialog.OnInitDialog();
  if (!state::g_szCmdLine.Automatic()) start.pin.Wipe();  // no automatic login will use it
  if (dialog.Exited()) return 0;  // ended during start-up, before the loop ran
  if (state::g_szCmdLine.Automatic()) {
    dialog.HideToTray();
  } else {
    dialog.show();
  }
  return QApplication::exec();
}

}  // namespace vexakey::app
