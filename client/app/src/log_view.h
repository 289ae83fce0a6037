// "Show log": the client's log file in the desktop's default viewer, started as
// "xdg-open <file>" through the launcher (no shell; the path is one argument), or, when
// no viewer can be started (no xdg-open, or it ends with a failure), in a read-only view
// of the client's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QDialog>
#include <QObject>
#include <QTimer>

#include "vexakey/platform/launcher.h"

namespace vexakey::app {

// The command text that opens `log` with the desktop's default viewer.
std::string OpenLogCommand(const std::filesystem::path& log);

// The read-only view of `log` in `language`: the file's text (its last kLogViewMaxBytes
// at most) and a Close button. A file that cannot be read shows empty.
inline constexpr std::uintmax_t kLogViewMaxBytes = 1024 * 1024;
std::unique_ptr<QDialog> MakeLogView(QWidget* parent, const std::filesystem::path& log, int language);

class LogShower final : public QObject {
 public:
  LogShower(platform::Launcher& launcher, QWidget& window);
  ~LogShower() override;

  // Starts the viewer on `log`; shows the own view at once when it could not be started
  // (or there is no log path at all), or later when it ends with a failure within
  // kViewerWatchMs (scaled).
  void Show(const std::filesystem::path& log, int language);

  // The own view while it is open; null otherwise.
  QDialog* OwnView() const { return own_view_.get(); }

  static constexpr int kViewerWatchMs = 10000;  // a viewer still running then has opened the file
  static constexpr int kViewerPollMs = 100;

 private:
  void CheckViewer();
  void ShowOwnView();

  platform::Launcher& launcher_;
  QWidget& window_;
  std::filesystem::path log_;
  int language_ = 0;
  std::unique_ptr<platform::StartedProgram> viewer_;
  int watched_ms_ = 0;
  QTimer poll_;
  std::unique_ptr<QDialog> own_view_;
};

}  // namespace vexakey::app