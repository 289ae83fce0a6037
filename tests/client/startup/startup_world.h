// What every start-up settings test works in: its own registry hives, data-protection key,
// autostart folder, work folders and log, all in temporary directories.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "user_folders.h"

namespace startup_test {

struct StartupWorld {
  test_support::TempDir dir;
  test_support::ScopedEnv registry{"VEXAKEY_REGISTRY_DIR", (dir.path() / "registry").string()};
  test_support::ScopedEnv protection{"VEXAKEY_DATA_PROTECTION_DIR", (dir.path() / "key").string()};
  test_support::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
  test_support::UserFolders user_folders;  // the work folders and the log

  std::filesystem::path Autostart() const { return dir.path() / "config" / "autostart"; }
  std::filesystem::path Hive() const { return dir.path() / "registry" / "hkcu.reg"; }
};

inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Desktop Entry reading of an Exec= value: the string escapes first, then the quoting
// rules, then "%%". Written here from the rules, not from the code under test.
inline std::vector<std::string> ReadExec(const std::string& value) {
  std::string line;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      line += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      line += value[i];
    }
  }
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        argument += line[i];
      }
      ++i;
    } else {
      for (; i < line.size() && line[i] != ' '; ++i) argument += line[i];
    }
    std::string unescaped;
    for (std::size_t k = 0; k < argument.size(); ++k) {
      unescaped += argument[k];
      if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') ++k;
    }
    arguments.push_back(unescaped);
  }
  return arguments;
}

}  // namespace startup_test
