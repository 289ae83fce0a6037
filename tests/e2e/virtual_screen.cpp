#include "virtual_screen.h"

#include <QProcessEnvironment>

namespace e2e {
namespace {

constexpr int kStartMs = 30000;

}  // namespace

VirtualScreen::VirtualScreen() {
  server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
  if (!server_.waitForStarted() || !server_.waitForReadyRead(kStartMs)) return;
  display_ = ":" + server_.readLine().trimmed().toStdString();
}

VirtualScreen::~VirtualScreen() { Stop(); }

void VirtualScreen::Stop() {
  server_.kill();
  server_.waitForFinished();
}

bool VirtualScreen::Shows(const std::string& title) const {
  QProcess search;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display_));
  search.setProcessEnvironment(env);
  search.start("xdotool", {"search", "--name", QString::fromStdString(title)});
  return search.waitForFinished(kStartMs) && search.exitCode() == 0;
}

}  // namespace e2e
