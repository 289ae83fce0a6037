#include "startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vexakey::router_emulator {

namespace {

constexpr std::size_t kMaxFileSize = 1024 * 1024;

// Reads the whole file into `content`; false with an error text.
bool ReadOwnerOnlyFile(const std::filesystem::path& file, SecretText& content, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + file.string();
    return false;
  }
  struct stat status {};
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (!ok) error = file.string() + " is not a regular file";
  if (ok && (status.st_mode & 077) != 0) {
    error = file.string() + " holds passwords and keys but others may read or change it (chmod 600 it)";
    ok = false;
  }
  if (ok && static_cast<std::size_t>(status.st_size) > kMaxFileSize) {
    error = file.string() + " is larger than 1 MiB";
    ok = false;
  }
  std::string text;
  if (ok) {
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    text.resize(done);
  }
  ::close(fd);
  content = SecretText(std::move(text));
  return ok;
}

}  // namespace

bool LoadConfigFile(const std::filesystem::path& file, Config& config, std::string& error) {
  SecretText content;
  if (!ReadOwnerOnlyFile(file, content, error)) return false;
  if (ParseConfig(content.view(), config, error)) return true;
  error = file.string() + ", " + error;
  return false;
}

bool LoadScript(const std::optional<std::filesystem::path>& file, const std::vector<std::string>& rules,
                Script& script, std::string& error) {
  Script loaded;
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
      error = "cannot open " + file->string();
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!ParseScript(text.str(), loaded, error)) {
      error = file->string() + ", " + error;
      return false;
    }
  }
  for (const std::string& line : rules) {
    Rule rule;
    if (!ParseRule(line, rule, error)) {
      error = "--on \"" + line + "\": " + error;
      return false;
    }
    loaded.Add(std::move(rule));
  }
  script = std::move(loaded);
  return true;
}

}  // namespace vexakey::router_emulator