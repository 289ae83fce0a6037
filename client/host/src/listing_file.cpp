#include "listing_file.h"

#include <fstream>
#include <system_error>

namespace vexakey::host {
namespace {

std::filesystem::path PathOf(const std::filesystem::path& directory, std::string_view name) {
  return directory.empty() ? std::filesystem::path(name) : directory / name;
}

}  // namespace

std::optional<std::string> ReadListingFile(const std::filesystem::path& directory, std::string_view name) {
  std::ifstream file(PathOf(directory, name), std::ios::binary);
  if (!file) return std::nullopt;
  std::string text(kMaxListingSize, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  return text;
}

std::optional<std::string> TakeListingFile(const std::filesystem::path& directory, std::string_view name) {
  auto text = ReadListingFile(directory, name);
  if (text) DeleteListingFile(directory, name);
  return text;
}

void DeleteListingFile(const std::filesystem::path& directory, std::string_view name) {
  std::error_code ignored;
  std::filesystem::remove(PathOf(directory, name), ignored);
}

}  // namespace vexakey::host
