// A built program started as a script or a login session starts one: without a shell, in
// a working directory of its own, by its path or by a PATH lookup, optionally with one of
// the test's descriptors as its descriptor 3. Standard output and error go to files. A
// program still running at the end is killed: only this one, by the id it was started with.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct SpawnOptions {
  std::filesystem::path output_dir;   // where out.txt and err.txt go; empty: /dev/null
  std::filesystem::path working_dir;  // empty: the test's own
  bool path_lookup = false;           // the first argument is a name PATH finds
  int descriptor_3 = -1;              // given to the program as its descriptor 3
};

// Options that only send the output to `output_dir`.
inline SpawnOptions OutputIn(const std::filesystem::path& output_dir) {
  SpawnOptions options;
  options.output_dir = output_dir;
  return options;
}

class SpawnedProgram {
 public:
  // `arguments` starts with the program.
  SpawnedProgram(const std::vector<std::string>& arguments, const SpawnOptions& options = {});
  ~SpawnedProgram();
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  bool started() const { return started_; }
  pid_t pid() const { return pid_; }  // kept after the end, for messages
  // False once it has ended.
  bool Running();
  // Waits for the end; the exit code, or -1 when it did not exit by itself.
  int Wait();
  std::string Out() const;
  std::string Err() const;

 private:
  bool Reap(int options);

  pid_t pid_ = -1;
  bool started_ = false;
  bool ended_ = false;
  int exit_code_ = -1;
  std::filesystem::path out_;
  std::filesystem::path err_;
};

}  // namespace test_support
