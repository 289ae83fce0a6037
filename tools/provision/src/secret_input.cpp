/*
 * Reads one secret line into a SecretText through a LineBuffer that is wiped on every way out,
 * refusals included. AskSecretOnTerminal prompts on stderr, holds an EchoOff guard while
 * ReadSecretLine takes standard input, and gets the old terminal settings back when the guard
 * goes.
 */
#include "secret_input.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "vexakey/state/program_state.h"

namespace vexakey::provision_tool {

namespace {

// Bytes of a line as they come, wiped when they go.
class LineBuffer {
 public:
  ~LineBuffer() { state::WipeText(text_); }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// Echo off on the terminal for the lifetime of the object, restored after.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still shows the line feed while ECHO is off, so later output starts on a fresh line.
    quiet.c_lflag |= ECHONL;
    active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  bool active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

bool ReadSecretLine(int fd, key::SecretText& secret) {
  LineBuffer line;
  line.text().reserve(kSecretLineMax + 1);  // no reallocation leaves a copy behind
  bool read_any = false;
  for (;;) {
    char c = 0;
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    read_any = true;
    if (c == '\n') break;
    // Checked before the push, so the buffer can reach 256 bytes: 255 characters and a carriage
    // return, which is dropped below. If the 256th byte is anything else, the size check after the
    // loop refuses the line.
    if (line.text().size() > kSecretLineMax) return false;
    line.text().push_back(c);
  }
  if (!read_any) return false;
  if (!line.text().empty() && line.text().back() == '\r') line.text().pop_back();
  if (line.text().size() > kSecretLineMax) return false;
  secret.Set(line.text());
  return true;
}

bool AskSecretOnTerminal(const char* prompt, key::SecretText& secret) {
  if (!::isatty(STDIN_FILENO)) return false;
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  const EchoOff echo_off(STDIN_FILENO);
  if (!echo_off.active()) return false;
  return ReadSecretLine(STDIN_FILENO, secret);
}

}  // namespace vexakey::provision_tool
