#include "log_file.h"

namespace getweb {

namespace {
constexpr std::string_view kMask = "********";
}

std::string MaskSecret(std::string_view text, std::string_view secret) {
  if (secret.empty()) return std::string(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(secret); at != std::string_view::npos; at = text.find(secret, from)) {
    out.append(text.substr(from, at - from));
    out.append(kMask);
    from = at + secret.size();
  }
  out.append(text.substr(from));
  return out;
}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

bool LogFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void LogFile::Line(std::string_view text) {
  std::FILE* out = file_ ? file_ : stderr;
  std::string line(text);
  for (const std::string& secret : secrets_) line = MaskSecret(line, secret);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

}  // namespace getweb
