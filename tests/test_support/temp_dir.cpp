#include "temp_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace test_support {

TempDir::TempDir() {
  // The random part follows a dot, so that no folder name looks like a switch ("-A"),
  // though the client only takes whole arguments as its switches.
  std::string pattern = (std::filesystem::temp_directory_path() / "vexakey-test.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // Copied before the change, because setenv may invalidate the pointer from getenv.
  if (const char* old = std::getenv(name)) old_ = old;
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::ScopedEnv(const char* name, std::nullopt_t) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

void SetOrRemove(std::optional<ScopedEnv>& env, const char* name, const std::optional<std::string>& value) {
  if (value) {
    env.emplace(name, *value);
  } else {
    env.emplace(name, std::nullopt);
  }
}

}  // namespace test_support
