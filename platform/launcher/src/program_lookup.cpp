#include "program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "vexakey/platform/program_path.h"

namespace vexakey::platform {

namespace {

// The folder beside the running program that holds the outside programs it runs.
constexpr std::string_view kToolsFolderName = "tools";

std::mutex g_tools_folder_mutex;
std::filesystem::path g_tools_folder;  // empty: the one beside the running program

bool IsExecutableFile(const std::filesystem::path& path) {
  struct stat status {};
  // stat() follows symbolic links, so a link to a program counts; the regular-file test is needed
  // because directories carry execute permission too.
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(std::string_view name) {
  if (name.size() <= 4) return false;
  std::string suffix(name.substr(name.size() - 4));
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  // The character before the suffix must not be a slash: cutting "bin/.exe" would leave "bin/",
  // which names no file.
  return suffix == ".exe" && name[name.size() - 5] != '/';
}

// No '.' in the last path component: Windows would add ".exe".
bool HasNoExtension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return !last.empty() && last.find('.') == std::string_view::npos;
}

// The name as written, then without ".exe", or with it when it has no extension.
std::vector<std::string> Spellings(const std::string& name) {
  std::vector<std::string> spellings{name};
  if (EndsWithExe(name)) spellings.push_back(name.substr(0, name.size() - 4));
  // At most one of the two additions applies, since a name ending in ".exe" has a dot: "Setup.EXE"
  // also gives "Setup", and "setup" also gives "setup.exe".
  if (HasNoExtension(name)) spellings.push_back(name + ".exe");
  return spellings;
}

std::optional<std::filesystem::path> FindIn(const std::filesystem::path& dir, const std::string& name) {
  for (const std::string& spelling : Spellings(name)) {
    const std::filesystem::path candidate = dir / spelling;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

// The absolute entries of PATH; an empty or relative entry would mean the directory
// the client happens to be in, which the working directory already covers.
std::vector<std::filesystem::path> SearchPath() {
  std::vector<std::filesystem::path> dirs;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    // "/usr/bin::tools:/opt" yields "/usr/bin" and "/opt", in that order.
    if (entry.starts_with('/')) dirs.emplace_back(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return dirs;
}

}  // namespace

void SetToolsFolder(const std::filesystem::path& folder) {
  const std::lock_guard lock(g_tools_folder_mutex);
  g_tools_folder = folder;
}

std::filesystem::path ToolsFolder() {
  {
    const std::lock_guard lock(g_tools_folder_mutex);
    if (!g_tools_folder.empty()) return g_tools_folder;
  }
  const std::filesystem::path own = OwnProgramFolder();
  return own.empty() ? own : own / kToolsFolderName;
}

std::optional<std::filesystem::path> FindProgram(std::string_view name, const std::filesystem::path& working_dir) {
  std::string program(name);
  std::replace(program.begin(), program.end(), '\\', '/');
  if (program.empty()) return std::nullopt;
  std::error_code error;
  const std::filesystem::path base = working_dir.empty() ? std::filesystem::current_path(error)
                                                         : std::filesystem::absolute(working_dir, error);
  if (error) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    if (program.starts_with('/')) return FindIn("/", program.substr(1));
    return FindIn(base, program);
  }
  if (auto found = FindIn(base, program)) return found;
  if (const std::filesystem::path tools = ToolsFolder(); !tools.empty()) {
    if (auto found = FindIn(tools, program)) return found;
  }
  for (const std::filesystem::path& dir : SearchPath()) {
    if (auto found = FindIn(dir, program)) return found;
  }
  return std::nullopt;
}

}  // namespace vexakey::platform