// An X server of its own (Xvfb) for a test or a benchmark that needs a real display;
// its display is chosen by the server. Stopped at the end, or earlier by Stop().
#pragma once

#include <QProcess>

#include <string>

namespace e2e {

class VirtualScreen {
 public:
  VirtualScreen();
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // ":<number>", or empty when the server did not start.
  const std::string& display() const { return display_; }
  void Stop();
  // Whether a top-level window of that title is on the screen.
  bool Shows(const std::string& title) const;

 private:
  QProcess server_;
  std::string display_;
};

}  // namespace e2e
