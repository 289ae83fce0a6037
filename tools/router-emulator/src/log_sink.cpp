#include "log_sink.h"

#include <ctime>

namespace vexakey::router_emulator {

LogSink::LogSink(const std::optional<std::filesystem::path>& file) {
  if (!file) {
    out_ = stderr;
    return;
  }
  out_ = std::fopen(file->c_str(), "ae");
  owned_ = out_ != nullptr;
}

LogSink::~LogSink() {
  if (owned_) std::fclose(out_);
}

void LogSink::Write(std::string_view line) {
  if (!out_) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
  std::lock_guard<std::mutex> lock(mutex_);
  std::fprintf(out_, "[%s] %.*s\n", stamp, static_cast<int>(line.size()), line.data());
  std::fflush(out_);
}

}  // namespace vexakey::router_emulator