/*
 * Appends message records to the log file, opening and closing it for each record so that no
 * handle stays open between messages.
 */
#include "client/messages/message_log.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace client::messages {
namespace {

// unique_ptr skips the deleter for a null file, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string LogRecord(std::string_view stamp, std::string_view text) {
  std::string record;
  record.reserve(stamp.size() + text.size() + 2);
  record.append(stamp).append(text).append("\r\n");
  return record;
}

MessageLog::MessageLog(std::filesystem::path directory) : path_(std::move(directory) / kLogFileName) {}

bool MessageLog::Append(std::string_view stamp, std::string_view text) const {
  // "b": the bytes go out untranslated, CR LF included.
  const File file(std::fopen(path_.c_str(), "ab"));
  if (!file) return false;
  const std::string record = LogRecord(stamp, text);
  const bool written = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
  // The closer discards fclose's result, so buffered write errors must surface here.
  return written && std::fflush(file.get()) == 0;
}

}  // namespace client::messages
