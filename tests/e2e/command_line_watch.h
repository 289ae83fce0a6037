// Watches the command lines of this process's descendants while a test runs: a thread
// reads /proc/<pid>/cmdline of every process whose parents lead here, about once a
// millisecond, and notes each secret it finds in one. Programs such as getweb live for a
// few milliseconds, so the watch also notes which programs it saw at all: a test can
// tell a clean run from one the watch never looked at.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class CommandLineWatch {
 public:
  // `secrets`: name and value of each text no command line may hold.
  explicit CommandLineWatch(std::map<std::string, std::string> secrets);
  ~CommandLineWatch();
  CommandLineWatch(const CommandLineWatch&) = delete;
  CommandLineWatch& operator=(const CommandLineWatch&) = delete;

  // Ends the watch; the findings stay.
  void Stop();

  // "<secret name> in <program> (pid <n>)" for each sighting, in order; a process is
  // told once per secret.
  std::vector<std::string> Findings() const;
  // The programs (the last part of their first argument) seen, and how many runs of each.
  std::map<std::string, int> ProgramsSeen() const;
  // Rounds over /proc so far.
  long Rounds() const { return rounds_.load(); }

 private:
  void Watch();
  void Look(int pid);

  const std::map<std::string, std::string> secrets_;
  std::atomic<bool> stop_{false};
  std::atomic<long> rounds_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> findings_;
  std::set<std::pair<int, std::string>> told_;  // pid and secret name
  std::set<std::pair<int, std::string>> seen_;  // pid and program: a child is the client until its exec
  std::map<std::string, int> programs_;
  std::thread thread_;
};

}  // namespace e2e
