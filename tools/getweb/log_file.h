// getweb's log: written afresh at the start, one flushed line per event, so the client
// that polls it sees every line as soon as it is written. Every line passes through the
// secret mask first: the password must never reach the log, even where a server or
// libcurl echoes it back (a query may carry it, too).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace getweb {

// `text` with every occurrence of `secret` replaced by asterisks; unchanged when the
// secret is empty.
std::string MaskSecret(std::string_view text, std::string_view secret);

class LogFile {
 public:
  LogFile() = default;  // standard error until Open()
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates or truncates the file; false (and errno set) when it cannot be written.
  bool Open(const std::string& path);

  // Every text in `secrets` is masked from now on (say, a password and its
  // percent-encoded form).
  void SetSecrets(std::vector<std::string> secrets) { secrets_ = std::move(secrets); }

  void Line(std::string_view text);

 private:
  std::FILE* file_ = nullptr;
  std::vector<std::string> secrets_;
};

}  // namespace getweb
