// Runs a built program the way a script would hand it secrets: on descriptor 3, from a
// private file that is gone when the program has ended. Standard output and error are
// collected.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not start or did not exit
  std::string out;
  std::string err;
  std::string All() const { return out + err; }
};

// `command` is the program's path followed by its arguments; `scratch` a private folder
// for the secrets and the captured output.
ProgramRun RunWithSecretsOnFd3(const std::vector<std::string>& command, const std::string& secrets,
                               const std::filesystem::path& scratch);

}  // namespace test_support
