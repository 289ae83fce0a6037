// Another process (txn_holder) with the token in a transaction until told to let go,
// for the transport tests of every back end.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

// Runs txn_holder as a child process with its standard input and output on two pipes, so a test
// can pit another process against its own connection. ReadLine hears whether the child got the
// transaction; Release closes the child's input, which ends its wait, and collects the exit code.
extern char** environ;

namespace transport_test {

class TokenHolder {
 public:
  // `mode` "command": the process sends one command when told to (txn_holder.cpp).
  explicit TokenHolder(const std::string& reader, const std::string& mode = "") {
    int to_child[2], from_child[2];
    EXPECT_EQ(::pipe(to_child), 0);
    EXPECT_EQ(::pipe(from_child), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    const std::string program = TXN_HOLDER_PATH;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(reader.c_str()),
                    mode.empty() ? nullptr : const_cast<char*>(mode.c_str()), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    stdin_ = to_child[1];
    stdout_ = from_child[0];
  }
  ~TokenHolder() {
    Release();
    ::close(stdout_);
  }
  // The holder's next line, or "" when none comes within the limit.
  std::string ReadLine(std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (char c = 0; c != '\n';) {
      pollfd fd{stdout_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return "";
      if (::read(stdout_, &c, 1) != 1) return "";
      if (c != '\n') line += c;
    }
    return line;
  }
  // A line to the process's standard input.
  void Say(const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(::write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void Release() {
    if (stdin_ < 0) return;
    ::close(stdin_);
    stdin_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int exit_code() const { return exit_code_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  int exit_code_ = -1;
};

}  // namespace transport_test
