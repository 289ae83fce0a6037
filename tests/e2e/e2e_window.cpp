#include "e2e_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>

#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/os_class.h"
#include "platform/launcher.h"
#include "vexakey/worker/worker_protocol.h"

namespace e2e {

client::DialogServices WindowServices(const std::filesystem::path& program, client::MessageBoxes& boxes,
                                      const client::DialogFeatures& parts, std::function<void()> end_process) {
  client::DialogServices services;
  services.boxes = &boxes;
  services.readers = &client::UtapiReaders();
  services.features = parts;
  services.launcher = &platform::SystemLauncher();
  services.os_version = vexakey::tunnel::CurrentOsVersion;
  services.command_line = program.string();
  services.program_path = program.string();
  services.end_process = std::move(end_process);
  return services;
}

std::unique_ptr<client::CVPNClientDlg> StartWindow(const client::Edition& edition,
                                                   const std::filesystem::path& program, client::MessageBoxes& boxes,
                                                   const client::DialogFeatures& parts,
                                                   std::function<void()> end_process) {
  client::g_nLoginFailures = 0;
  client::g_bSoftKey = false;
  client::g_szCmdLine.Clear();
  client::g_szReader.clear();
  client::DialogServices services = WindowServices(program, boxes, parts, std::move(end_process));
  QDir::setCurrent(QString::fromStdString(program.parent_path().string()));
  auto dialog = std::make_unique<client::CVPNClientDlg>(edition, std::move(services));
  dialog->OnInitDialog();
  return dialog;
}

void EndWindow(std::unique_ptr<client::CVPNClientDlg>& dialog) {
  vexakey::g_hDialogWnd.store(nullptr);
  dialog.reset();
}

void ClickButton(client::CVPNClientDlg& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.Control(id));
  ASSERT_TRUE(button && button->isEnabled()) << id;
  button->click();
}

}  // namespace e2e
