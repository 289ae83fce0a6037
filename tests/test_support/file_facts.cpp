/*
 * Reads a file's content and mode back from disk for tests, reporting failure through an empty
 * result.
 */
#include "file_facts.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace test_support {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing entry with no permission bits also gives 0.
mode_t FileMode(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

}  // namespace test_support
