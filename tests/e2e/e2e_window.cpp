/*
 * Runs the client's window inside the test process instead of as a program. StartWindow clears the
 * global state, gathers the services, enters the program's folder and only then builds and
 * initialises the dialog. EndWindow detaches the workers before it destroys the dialog.
 */
#include "e2e_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>

#include "vexakey/key/key_state.h"
#include "vexakey/platform/launcher.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace e2e {

vexakey::app::DialogServices WindowServices(const std::filesystem::path& program, vexakey::app::MessageBoxes& boxes,
                                      const vexakey::app::DialogFeatures& parts, std::function<void()> end_process) {
  vexakey::app::DialogServices services;
  // Only the address is kept, so `boxes` must outlive the dialog that receives these services.
  services.boxes = &boxes;
  services.readers = &vexakey::app::UtapiReaders();
  services.features = parts;
  services.launcher = &vexakey::platform::SystemLauncher();
  services.os_version = vexakey::tunnel::CurrentOsVersion;
  services.command_line = program.string();
  services.program_path = program.string();
  services.end_process = std::move(end_process);
  return services;
}

std::unique_ptr<vexakey::app::CVPNClientDlg> StartWindow(const vexakey::app::Edition& edition,
                                                         const std::filesystem::path& program,
                                                         vexakey::app::MessageBoxes& boxes,
                                                         const vexakey::app::DialogFeatures& parts,
                                                         std::function<void()> end_process) {
  vexakey::key::g_nLoginFailures = 0;
  vexakey::state::g_bSoftKey = false;
  vexakey::state::g_szCmdLine.Clear();
  vexakey::state::g_szReader.clear();
  vexakey::app::DialogServices services = WindowServices(program, boxes, parts, std::move(end_process));
  // This changes the folder of the whole process and is not undone here; a test that needs the old
  // one must restore it.
  QDir::setCurrent(QString::fromStdString(program.parent_path().string()));
  auto dialog = std::make_unique<vexakey::app::CVPNClientDlg>(edition, std::move(services));
  dialog->OnInitDialog();
  return dialog;
}

void EndWindow(std::unique_ptr<vexakey::app::CVPNClientDlg>& dialog) {
  // Cleared before the dialog goes, so the handle never names a destroyed window. An empty
  // `dialog` is fine, as after a skipped SetUp.
  vexakey::worker::g_hDialogWnd.store(nullptr);
  dialog.reset();
}

void ClickButton(vexakey::app::CVPNClientDlg& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.Control(id));
  // Qt ignores a click on a disabled button, which would otherwise pass unnoticed. The failure
  // leaves only this function; the caller runs on.
  ASSERT_TRUE(button && button->isEnabled()) << id;
  button->click();
}

}  // namespace e2e
