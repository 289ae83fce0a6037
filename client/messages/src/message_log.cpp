/*
 * Appends records to the log, opening and closing the file around each one, so a file removed
 * between two messages is made again by the next Append.
 */
#include "vexakey/messages/message_log.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "vexakey/platform/user_folders.h"

namespace vexakey::messages {
namespace {

int OpenForAppending(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// One write call: records of writers on several threads or in several programs never
// interleave.
bool WriteRecord(int fd, const std::string& record) {
  // A write that fails with EINTR has written nothing, so repeating it cannot duplicate the
  // record. A short write is not continued but counts as failure.
  ssize_t written = -1;
  do {
    written = ::write(fd, record.data(), record.size());
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(record.size());
}

}  // namespace

std::filesystem::path LogFilePath() {
  const std::filesystem::path folder = platform::StateFolder();
  return folder.empty() ? folder : folder / kLogFileName;
}

std::string LogRecord(std::string_view stamp, std::string_view text) {
  std::string record;
  record.reserve(stamp.size() + text.size() + 2);
  record.append(stamp).append(text).append("\r\n");
  return record;
}

MessageLog::MessageLog() : path_(LogFilePath()) {}

MessageLog::MessageLog(const std::filesystem::path& directory) : path_(directory / kLogFileName) {}

bool MessageLog::Append(std::string_view stamp, std::string_view text) const {
  if (path_.empty()) return false;
  // O_CREAT makes a missing file itself, so ENOENT points to a missing folder; the open is tried
  // once more after making it.
  int fd = OpenForAppending(path_);
  // The first record of a user makes the state folder.
  if (fd < 0 && errno == ENOENT && platform::MakeFolders(path_.parent_path())) fd = OpenForAppending(path_);
  if (fd < 0) return false;
  const bool written = WriteRecord(fd, LogRecord(stamp, text));
  // close comes first in the expression, so the descriptor is released even when the write failed.
  return ::close(fd) == 0 && written;
}

}  // namespace vexakey::messages
