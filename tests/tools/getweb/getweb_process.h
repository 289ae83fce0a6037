// Runs the built getweb as the client does: a separate process in a working directory
// of its own, started without a shell. Standard error is kept for the test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace getweb_test {

// Text the program finds waiting on one of its descriptors (what the client hands over
// with -u), followed by end of file.
struct DescriptorText {
  int fd = 3;
  std::string text;
};

struct Finished {
  int exit_code = -1;  // 128 + signal number when a signal ended it
  std::string error_output;
};

class GetwebProcess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  GetwebProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& working_dir, const DescriptorText* input = nullptr);
  ~GetwebProcess();
  GetwebProcess(const GetwebProcess&) = delete;
  GetwebProcess& operator=(const GetwebProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The command line as the system shows it for the running process (/proc/<pid>/cmdline),
  // arguments separated by blanks.
  std::string VisibleCommandLine() const;
  Finished Wait();

 private:
  test_support::TempDir output_dir_;
  pid_t pid_ = -1;
};

// Starts, waits, returns.
Finished RunGetweb(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& working_dir, const DescriptorText* input = nullptr);

}  // namespace getweb_test
