// getweb's log: written afresh at the start, one flushed line per event, so the client
// that polls it sees every line as soon as it is written. A line holds getweb's own
// words as written; the URL it was given goes in only through outside(), which masks the
// password and keeps control characters out. Words of the server or libcurl's detailed
// messages never go in (outcome.h). The file is the user's alone (mode 0600).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/getweb/log_text.h"

namespace vexakey::getweb {

class LogFile {
 public:
  LogFile() = default;  // standard error until Open()
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Makes the file anew with mode 0600, in place of an old log (whose mode or owner
  // would otherwise carry over); false (and errno set) when that fails. A symbolic link
  // in its place is not followed (errno ELOOP): getweb must not truncate whatever file
  // someone pointed the log name at.
  bool Open(const std::string& path);

  // Every text in `secrets` is masked in outside text from now on (say, a password and
  // its percent-encoded form).
  void SetSecrets(std::vector<std::string> secrets) { outside_ = OutsideText(std::move(secrets)); }
  const OutsideText& outside() const { return outside_; }

  void Line(std::string_view text);

 private:
  std::FILE* file_ = nullptr;
  OutsideText outside_;
};

}  // namespace vexakey::getweb