/*
 * Brings up a client dialog for a test and drives it by control id. Start turns the fixture's
 * fakes and command line into the dialog's services and must run before Click, Type or Tick, which
 * reach through the dialog pointer. WaitUntil pumps Qt events for results that arrive later.
 */
#include "dialog_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QThread>

#include <filesystem>
#include <sstream>
#include <vector>

#include "program_arguments.h"
#include "vexakey/app/command_switches.h"
#include "vexakey/key/key_state.h"
#include "vexakey/startup/run_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace client_test {

DialogTest::DialogTest() {
  // Program-wide state lives as long as the process; each test starts from scratch.
  vexakey::key::g_nLoginFailures = 0;
  vexakey::state::g_bSoftKey = false;
  vexakey::state::g_szCmdLine.Clear();
  vexakey::state::g_szReader.clear();
  std::filesystem::create_directory(base_dir.path() / "tools");
  // The working directory is process-wide; previous_dir's initializer saved it before this body
  // ran.
  QDir::setCurrent(QString::fromStdString(base_dir.path().string()));
}

DialogTest::~DialogTest() {
  // Cleared before the dialog goes, so the global never points at a destroyed window.
  vexakey::worker::g_hDialogWnd.store(nullptr);
  dialog.reset();
  QDir::setCurrent(previous_dir);
}

vexakey::app::CVPNClientDlg& DialogTest::Start(const vexakey::app::Edition& edition) {
  vexakey::app::DialogServices services;
  services.boxes = &boxes;
  services.readers = readers;
  services.features = features.Parts();
  services.launcher = &launcher;
  services.os_version = vexakey::tunnel::CurrentOsVersion;
  std::vector<std::string> words;
  std::istringstream line(command_line);
  // Splits on whitespace only: a program path containing a space would become two arguments.
  for (std::string word; line >> word;) words.push_back(word);
  ProgramArguments arguments(words);
  // Not an ASSERT, which needs a function returning void.
  EXPECT_EQ(vexakey::app::TakeStartCommand(arguments.argv(), &start), "");
  services.command_line = vexakey::app::JoinCommandLine(arguments.Now());
  services.automatic_start = start.automatic;
  services.program_path = program_path;
  services.start_pin = &start.pin;
  // Counts ends, so the test process lives on to check them.
  services.end_process = [this] { ++process_ends; };
  dialog = std::make_unique<vexakey::app::CVPNClientDlg>(edition, std::move(services));
  dialog->OnInitDialog();
  return *dialog;
}

void DialogTest::Click(int id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog->Control(id));
  ASSERT_NE(button, nullptr) << id;
  // Qt's click() silently does nothing on a disabled button.
  ASSERT_TRUE(button->isEnabled()) << id;
  button->click();
}

void DialogTest::Type(int id, const std::string& text) {
  auto* edit = qobject_cast<QLineEdit*>(dialog->Control(id));
  ASSERT_NE(edit, nullptr) << id;
  edit->setText(QString::fromStdString(text));
}

void DialogTest::Tick(int id, bool on) {
  auto* box = qobject_cast<QAbstractButton*>(dialog->Control(id));
  ASSERT_NE(box, nullptr) << id;
  // Emits toggled, not clicked.
  box->setChecked(on);
}

bool DialogTest::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  constexpr int kStepMs = 10;
  // Counts only the sleeps, at most 500 rounds for 5000 ms; time spent in handlers comes on top.
  for (int waited = 0; waited < timeout_ms && !done(); waited += kStepMs) {
    QCoreApplication::processEvents();
    QThread::msleep(kStepMs);
  }
  QCoreApplication::processEvents();
  // Evaluated afresh, so a condition that held only briefly can still return false.
  return done();
}

std::string DialogTest::RegistryRunValue(const std::string& name) const { return vexakey::startup::ReadRunValue(name); }

void DialogTest::SetRunValue(const std::string& name, const std::string& value) const {
  vexakey::startup::WriteRunValue(name, value);
}

}  // namespace client_test
