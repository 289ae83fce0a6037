/*
 * Writes the secrets to a file, spawns the command with that file as descriptor 3 and both output
 * streams sent to files, waits for it to end and reads the two files back. Because the output goes
 * to files and not pipes, a program that prints a lot cannot block while this process sits in
 * waitpid.
 */
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace test_support {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProgramRun RunWithSecretsOnFd3(const std::vector<std::string>& command, const std::string& secrets,
                               const std::filesystem::path& scratch) {
  const auto secrets_file = scratch / "secrets";
  {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(secrets_file) << secrets;
  }
  std::filesystem::permissions(secrets_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto out_file = scratch / "out", err_file = scratch / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 3, secrets_file.c_str(), O_RDONLY, 0);
  std::vector<std::string> all = command;
  std::vector<char*> argv;
  // posix_spawn wants char*, hence the copy of the command; the pointers lead into the strings of
  // `all`, which must stay unchanged until the spawn.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ProgramRun run;
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::remove(secrets_file);
  run.out = ReadText(out_file);
  run.err = ReadText(err_file);
  return run;
}

}  // namespace test_support
