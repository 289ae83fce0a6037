// A program's arguments as main gets them: strings it may change in place.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace client_test {

class ProgramArguments {
 public:
  explicit ProgramArguments(std::vector<std::string> texts) : texts_(std::move(texts)) {
    for (std::string& text : texts_) argv_.push_back(text.data());
  }
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  std::span<char*> argv() { return argv_; }
  // The arguments as the process list now shows them.
  std::vector<std::string> Now() const { return {argv_.begin(), argv_.end()}; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> argv_;
};

}  // namespace client_test
