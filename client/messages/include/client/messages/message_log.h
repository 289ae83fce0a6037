// The log file "Vexakey.txt": one record per message, appended, never truncated or rotated.
//
// A record is the 11-byte time stamp, the message text unchanged and unsplit, and "\r\n".
// The log writes exactly what it is given, so callers must never pass a secret (PIN,
// password, preshared key, access code) in a message text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace client::messages {

inline constexpr std::string_view kLogFileName = "Vexakey.txt";

// The bytes of one record: stamp + text + "\r\n".
std::string LogRecord(std::string_view stamp, std::string_view text);

class MessageLog {
 public:
  // With no directory the file is named relatively, so it lies in whatever the current
  // directory is at each write: after a login that is the tools folder.
  explicit MessageLog(std::filesystem::path directory = {});

  // Opens the file for appending, writes one record and closes it again. Returns false
  // when the file cannot be opened or written; callers carry on without the record.
  bool Append(std::string_view stamp, std::string_view text) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace client::messages
