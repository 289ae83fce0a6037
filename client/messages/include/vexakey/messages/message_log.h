// The log file "Vexakey.txt": one record per message, appended, never truncated or rotated.
//
// A record is the 11-byte time stamp, the message text unchanged and unsplit, and "\r\n".
// The log writes exactly what it is given, so callers must never pass a secret (PIN,
// password, preshared key, access code) in a message text.
//
// The client keeps one log for the whole run, in the user's state folder (LogFilePath()),
// whatever the current directory is: every writer appends to that one file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vexakey::messages {

inline constexpr std::string_view kLogFileName = "Vexakey.txt";

// The client's log as an absolute path: "Vexakey.txt" in vexakey::platform::StateFolder()
// ($XDG_STATE_HOME/vexakey, else ~/.local/state/vexakey); empty when there is no such
// folder. What "Show log" opens.
std::filesystem::path LogFilePath();

// The bytes of one record: stamp + text + "\r\n".
std::string LogRecord(std::string_view stamp, std::string_view text);

class MessageLog {
 public:
  // The client's log, LogFilePath().
  MessageLog();
  // "Vexakey.txt" in `directory`.
  explicit MessageLog(const std::filesystem::path& directory);

  // Opens the file for appending (made 0600 when missing, its folder 0700), writes one
  // record and closes it again. Returns false when the file cannot be opened or written
  // (a link in its place is not followed); callers carry on without the record.
  bool Append(std::string_view stamp, std::string_view text) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vexakey::messages
