/*
 * Starts a child with redirected streams and tracks it until it is reaped. The constructor spawns
 * it; Running polls and Wait blocks, both through Reap, which records the end and the exit code.
 * After reaping, the system may give the id to another process, so ended_ keeps later calls from
 * waiting for it or signalling it.
 */
#include "spawned_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_facts.h"

extern char** environ;

namespace test_support {
namespace {

void AddOutput(posix_spawn_file_actions_t* actions, int fd, const std::filesystem::path& file) {
  if (file.empty()) {
    posix_spawn_file_actions_addopen(actions, fd, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
}

}  // namespace

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& arguments, const SpawnOptions& options) {
  if (!options.output_dir.empty()) {
    out_ = options.output_dir / "out.txt";
    err_ = options.output_dir / "err.txt";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  AddOutput(&actions, 1, out_);
  AddOutput(&actions, 2, err_);
  if (options.descriptor_3 >= 0) posix_spawn_file_actions_adddup2(&actions, options.descriptor_3, 3);
  // The actions run in the order they were added: the output files open before this change of
  // directory, so a relative output_dir is resolved from the test's own.
  if (!options.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto spawn = options.path_lookup ? ::posix_spawnp : ::posix_spawn;
  started_ = !arguments.empty() && spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // A failed start counts as ended, so a pid_ of -1 does not reach kill, where it would mean every
  // process the test may signal.
  ended_ = !started_;
}

SpawnedProgram::~SpawnedProgram() {
  if (!Running()) return;
  ::kill(pid_, SIGKILL);
  Reap(0);
}

bool SpawnedProgram::Reap(int options) {
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs, which gives false here. A child ended by
  // a signal leaves exit_code_ at -1.
  if (::waitpid(pid_, &status, options) != pid_) return false;
  ended_ = true;
  if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
  return true;
}

bool SpawnedProgram::Running() { return !ended_ && !Reap(WNOHANG); }

int SpawnedProgram::Wait() {
  if (!ended_) Reap(0);
  return exit_code_;
}

std::string SpawnedProgram::Out() const { return out_.empty() ? "" : FileText(out_); }

std::string SpawnedProgram::Err() const { return err_.empty() ? "" : FileText(err_); }

}  // namespace test_support
