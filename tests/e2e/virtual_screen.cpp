#include "virtual_screen.h"

#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

constexpr int kStartMs = 30000;
constexpr int kToolMs = 10000;
constexpr int kStepMs = 20;

// Openbox's settings file; what it leaves out keeps openbox's default.
constexpr const char* kNoFocusForNewWindows =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><focus><focusNew>no</focusNew></focus></openbox_config>\n";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

VirtualScreen::VirtualScreen() {
  // What the server and the window manager print is not read: no pipe may fill and stop them.
  server_.setStandardErrorFile(QProcess::nullDevice());
  window_manager_.setStandardOutputFile(QProcess::nullDevice());
  window_manager_.setStandardErrorFile(QProcess::nullDevice());
  server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
  if (!server_.waitForStarted() || !server_.waitForReadyRead(kStartMs)) return;
  display_ = ":" + server_.readLine().trimmed().toStdString();
}

VirtualScreen::~VirtualScreen() { Stop(); }

// SIGTERM first: an X server killed outright leaves its lock file and socket behind, and
// two servers started next may both take that display's stale lock, one of them then
// serving a display its clients cannot reach.
void VirtualScreen::Stop() {
  for (QProcess* program : {&window_manager_, &server_}) {
    if (program->state() == QProcess::NotRunning) continue;
    program->terminate();
    if (program->waitForFinished(kToolMs)) continue;
    program->kill();
    program->waitForFinished();
  }
}

bool VirtualScreen::StartWindowManager(bool focus_new_windows) {
  if (display_.empty()) return false;
  QStringList arguments = {"--sm-disable"};
  if (!focus_new_windows) {
    const std::filesystem::path config = config_.path() / "rc.xml";
    std::ofstream(config) << kNoFocusForNewWindows;
    arguments << "--config-file" << QString::fromStdString(config.string());
  }
  window_manager_.setProcessEnvironment(ProgramEnvironment());
  // By the clock, not by counting steps: each look runs xprop, which a loaded machine slows.
  // A window manager that has not taken the screen halfway through is started once more.
  const auto start = std::chrono::steady_clock::now();
  bool restarted = false;
  window_manager_.start("openbox", arguments);
  if (!window_manager_.waitForStarted()) return false;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kStartMs)) {
    if (ManagedByAWindowManager()) return true;
    const bool halfway = std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kStartMs / 2);
    if (window_manager_.state() == QProcess::NotRunning || (halfway && !restarted)) {
      if (restarted) return false;
      restarted = true;
      window_manager_.kill();
      window_manager_.waitForFinished();
      window_manager_.start("openbox", arguments);
      if (!window_manager_.waitForStarted()) return false;
    }
    QThread::msleep(kStepMs);
  }
  return ManagedByAWindowManager();
}

// A window manager announces itself on the root window once it manages the screen.
bool VirtualScreen::ManagedByAWindowManager() const {
  const std::optional<std::string> check = Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  return check && check->find("window id") != std::string::npos;
}

QProcessEnvironment VirtualScreen::ProgramEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display_));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  return env;
}

std::string VirtualScreen::Window(const std::string& title, bool mapped_only) const {
  QStringList arguments = {"search", "--name", QString::fromStdString(title)};
  if (mapped_only) arguments.insert(1, "--onlyvisible");
  return FirstLine(Run("xdotool", arguments).value_or(""));
}

std::string VirtualScreen::ActiveWindow() const { return FirstLine(Run("xdotool", {"getactivewindow"}).value_or("")); }

std::string VirtualScreen::Property(const std::string& window, const std::string& name) const {
  return Run("xprop", {"-id", QString::fromStdString(window), QString::fromStdString(name)}).value_or("");
}

bool VirtualScreen::Type(const std::string& text) const {
  return Run("xdotool", {"type", "--file", "-"}, text).has_value();
}

bool VirtualScreen::Press(const std::string& key) const {
  return Run("xdotool", {"key", QString::fromStdString(key)}).has_value();
}

bool VirtualScreen::Activate(const std::string& window) const {
  return Run("xdotool", {"windowactivate", QString::fromStdString(window)}).has_value();
}

std::optional<std::string> VirtualScreen::Run(const QString& tool, const QStringList& arguments,
                                              const std::string& input) const {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display_));
  program.setProcessEnvironment(env);
  program.start(tool, arguments);
  if (!program.waitForStarted()) return std::nullopt;
  program.write(input.data(), static_cast<qint64>(input.size()));
  program.closeWriteChannel();
  if (!program.waitForFinished(kToolMs) || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
    return std::nullopt;
  }
  return program.readAllStandardOutput().toStdString();
}

}  // namespace e2e
