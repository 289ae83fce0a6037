#include "getweb_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace getweb_test {

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The read end of a pipe that holds `text` and whose write end is closed again (the
// text must fit into the pipe).
int FilledPipe(const std::string& text) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  const bool written = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(ends[1]);
  if (!written) throw std::runtime_error("cannot fill a pipe");
  return ends[0];
}

}  // namespace

GetwebProcess::GetwebProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& working_dir, const DescriptorText* input) {
  std::vector<std::string> texts = {program.string()};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  SpawnActions actions;
  const std::string error_file = (output_dir_.path() / "stderr").string();
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(actions.get(), working_dir.c_str());
  const int pipe = input ? FilledPipe(input->text) : -1;
  if (input) posix_spawn_file_actions_adddup2(actions.get(), pipe, input->fd);
  const int started = posix_spawn(&pid_, argv[0], actions.get(), nullptr, argv.data(), environ);
  if (pipe >= 0) ::close(pipe);
  if (started != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program.string());
  }
}

GetwebProcess::~GetwebProcess() {
  // Reaps a child the test did not wait for, so no zombie remains; this blocks until it exits.
  if (pid_ > 0) Wait();
}

std::string GetwebProcess::VisibleCommandLine() const {
  // Arguments end in NUL here, so the result ends in a blank too. After Wait pid_ is -1 and the
  // text is empty.
  std::string text = ReadWhole("/proc/" + std::to_string(pid_) + "/cmdline");
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

Finished GetwebProcess::Wait() {
  Finished finished;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Keeps the destructor from waiting a second time.
  pid_ = -1;
  // An exit with 5 gives 5, an end by signal 9 gives 137.
  finished.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished.error_output = ReadWhole(output_dir_.path() / "stderr");
  return finished;
}

Finished RunGetweb(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& working_dir, const DescriptorText* input) {
  return GetwebProcess(program, arguments, working_dir, input).Wait();
}

}  // namespace getweb_test
