// Where the emulator's log lines go: standard error or a file, one line each with the
// time in front. Callers hand over lines that hold no secret.
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

namespace vexakey::router_emulator {

class LogSink {
 public:
  // Appends to `file`, or writes to standard error without one. ok() tells whether
  // the file could be opened.
  explicit LogSink(const std::optional<std::filesystem::path>& file);
  ~LogSink();
  LogSink(const LogSink&) = delete;
  LogSink& operator=(const LogSink&) = delete;

  bool ok() const { return out_ != nullptr; }
  void Write(std::string_view line);

 private:
  std::mutex mutex_;
  FILE* out_ = nullptr;
  bool owned_ = false;
};

}  // namespace vexakey::router_emulator