// A private temporary directory, removed with everything in it at the end of a test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the lifetime of the object (nothing: removes it),
// then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ScopedEnv(const char* name, std::nullopt_t);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Sets `env` for `name`: to `value`, or removed when it has none (for tables of cases).
void SetOrRemove(std::optional<ScopedEnv>& env, const char* name, const std::optional<std::string>& value);

}  // namespace test_support
