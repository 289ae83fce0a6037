/*
 * Looks for secrets in the command lines of this process's descendants by polling /proc from a
 * thread of its own. Each round takes a snapshot of processes and their parents, keeps those whose
 * chain of parents leads to this process, and searches their command lines. Findings and program
 * counts are shared with the caller under one mutex and handed out as copies. Results are final
 * only after Stop, which waits for the running round.
 */
#include "command_line_watch.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "file_facts.h"

namespace e2e {

namespace {

constexpr int kMaxDepth = 16;  // parents followed up from a process

// The parent of `pid`, from /proc/<pid>/stat; -1 when it is gone.
int ParentOf(int pid) {
  const std::string stat = test_support::ProcFileText("/proc/" + std::to_string(pid) + "/stat");
  // The program's name stands in parentheses and may itself hold spaces or a parenthesis, so the
  // fields are read after the last one: "12 (a) b) S 7" gives state S and parent 7.
  const std::size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return -1;
  char state = 0;
  int parent = -1;
  if (std::sscanf(stat.c_str() + paren + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// The processes of this moment, each with its parent.
std::map<int, int> Processes() {
  std::map<int, int> parents;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    const int parent = ParentOf(pid);
    // A process that ended since the listing gives -1 and is left out.
    if (parent >= 0) parents[pid] = parent;
  }
  return parents;
}

// Climbs from parent to parent: with 30 under 20 and 20 under 10, process 30 descends from 10 at
// the second step. A process is not its own descendant. The depth limit also ends a climb through
// entries read at different moments that happen to form a circle.
bool DescendsFrom(int pid, int ancestor, const std::map<int, int>& parents) {
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const auto found = parents.find(pid);
    if (found == parents.end()) return false;
    if (found->second == ancestor) return true;
    pid = found->second;
  }
  return false;
}

}  // namespace

// The thread starts here and uses the other members at once, so thread_ must stay the last one
// declared.
CommandLineWatch::CommandLineWatch(std::map<std::string, std::string> secrets)
    : secrets_(std::move(secrets)), thread_([this] { Watch(); }) {}

CommandLineWatch::~CommandLineWatch() { Stop(); }

// May be called again, as the destructor does after an explicit call: a joined thread is no longer
// joinable.
void CommandLineWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> CommandLineWatch::Findings() const {
  const std::lock_guard lock(mutex_);
  return findings_;
}

std::map<std::string, int> CommandLineWatch::ProgramsSeen() const {
  const std::lock_guard lock(mutex_);
  return programs_;
}

void CommandLineWatch::Watch() {
  const int self = ::getpid();
  while (!stop_) {
    const std::map<int, int> parents = Processes();
    for (const auto& [pid, parent] : parents) {
      if (DescendsFrom(pid, self, parents)) Look(pid);
    }
    ++rounds_;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CommandLineWatch::Look(int pid) {
  std::string command_line = test_support::ProcFileText("/proc/" + std::to_string(pid) + "/cmdline");
  if (command_line.empty()) return;  // gone, or a zombie
  // Arguments are separated by null characters, so the first one ends at the first null.
  const std::string first = command_line.substr(0, command_line.find('\0'));
  const std::string program = std::filesystem::path(first).filename().string();
  const std::lock_guard lock(mutex_);
  // Counts a pid once per program name, so a child seen before and after its exec counts under
  // both names.
  if (seen_.insert({pid, program}).second) ++programs_[program];
  for (const auto& [name, value] : secrets_) {
    // The pair is marked as told only once the secret is found, since the insertion runs only
    // then.
    if (command_line.find(value) == std::string::npos || !told_.insert({pid, name}).second) continue;
    findings_.push_back(name + " in " + program + " (pid " + std::to_string(pid) + ")");
  }
}

}  // namespace e2e
