/*
 * Turns end signals into calls in the event loop by way of a process-wide pipe: OnEndSignal
 * writes, the notifier wakes, Drain reads and calls back. Since pipe and signal handlers belong to
 * the process, one object at a time should exist.
 */
#include "end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <array>
#include <cerrno>

namespace vexakey::app {
namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// One pipe for the process: a handler can only reach a value of static duration.
int g_signal_pipe[2] = {-1, -1};

void OnEndSignal(int signal) {
  // The handler may interrupt code that is about to read errno, so write must leave no trace in
  // it.
  const int saved_errno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[1], &number, 1);
  errno = saved_errno;
}

void Handle(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  // A pipe already made is used again. Without one, the signals keep their default action.
  if (g_signal_pipe[0] < 0 && ::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
  Handle(OnEndSignal);
}

EndSignals::~EndSignals() { Handle(SIG_DFL); }

void EndSignals::Drain() {
  // The pipe does not block, so read fails once it is empty and the loop ends.
  unsigned char number = 0;
  while (::read(g_signal_pipe[0], &number, 1) == 1) on_signal_(number);
}

}  // namespace vexakey::app
