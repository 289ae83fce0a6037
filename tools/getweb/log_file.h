// getweb's log: written afresh at the start, one flushed line per event, so the client
// that polls it sees every line as soon as it is written. A line holds getweb's own
// words as written; whatever came from outside (the URL, the server, libcurl) goes in
// only through outside(), which masks the password and keeps control characters out.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "log_text.h"

namespace getweb {

class LogFile {
 public:
  LogFile() = default;  // standard error until Open()
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates or truncates the file; false (and errno set) when it cannot be written. A
  // symbolic link in its place is not followed (errno ELOOP): getweb must not truncate
  // whatever file someone pointed the log name at.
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

}  // namespace getweb
