// An X server of a test's own, its display chosen by the server, optionally with a real
// window manager (openbox) on it, and the X tools a desktop's user and task bar act
// through (xdotool, xprop) run against it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>
#include <string>

#include "temp_dir.h"

namespace e2e {

class VirtualScreen {
 public:
  VirtualScreen();
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // Empty when the server did not start.
  const std::string& display() const { return display_; }
  void Stop();
  // Starts openbox and waits until it manages the screen; false when it did not. As it
  // comes, openbox gives each new window the keyboard; told not to, it leaves that to
  // the program, as some desktops do.
  bool StartWindowManager(bool focus_new_windows = true);
  // The environment of a program on this screen: its display through Qt's X platform,
  // and no session bus, so the only tray there could be is one on this screen.
  QProcessEnvironment ProgramEnvironment() const;

  // Whether a top-level window of that title exists on the screen, shown or not.
  bool Shows(const std::string& title) const { return !Window(title, false).empty(); }
  // The first top-level window titled `title` (mapped only: one the server shows), as
  // xdotool names it; empty when there is none.
  std::string Window(const std::string& title, bool mapped_only) const;
  // The window the window manager has activated (_NET_ACTIVE_WINDOW); empty for none.
  std::string ActiveWindow() const;
  // What xprop prints of property `name` of `window`.
  std::string Property(const std::string& window, const std::string& name) const;
  // Types `text` into whichever window has the keyboard focus. The text goes to xdotool
  // on its standard input, never as an argument.
  bool Type(const std::string& text) const;
  // Presses and releases the key of that name ("Return", "Tab") in the same way.
  bool Press(const std::string& key) const;
  // Asks the window manager to activate `window`, as a task bar's click does.
  bool Activate(const std::string& window) const;

 private:
  bool ManagedByAWindowManager() const;
  // The tool's standard output when it exits with 0.
  std::optional<std::string> Run(const QString& tool, const QStringList& arguments,
                                 const std::string& input = {}) const;

  test_support::TempDir config_;  // the window manager's settings
  QProcess server_;
  QProcess window_manager_;
  std::string display_;
};

}  // namespace e2e
