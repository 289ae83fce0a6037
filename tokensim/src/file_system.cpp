#include "file_system.h"

#include <algorithm>

#include "vexakey/tokensim/factory.h"

namespace vexakey::tokensim::fs {

namespace {

struct FileTypeRule {
  std::uint8_t type;
  bool binary_access;
  bool on_model3;  // model 3 has no private-key file with a short identifier
};
constexpr FileTypeRule kFileTypes[] = {
    {kFileBinary, true, true},      {kFileKeys, false, true},
    {kFilePublicKey, true, true},   {kFilePrivateKey, false, true},
    {kFilePrivateKeyShortId, false, false},
};

const FileTypeRule* RuleFor(std::uint8_t type) {
  const auto it = std::find_if(std::begin(kFileTypes), std::end(kFileTypes),
                               [&](const FileTypeRule& rule) { return rule.type == type; });
  return it == std::end(kFileTypes) ? nullptr : it;
}

}  // namespace

bool HasMf(const TokenImage& image) { return !image.directories.empty(); }

std::optional<std::size_t> FindDirectory(const TokenImage& image, std::uint16_t id) {
  for (std::size_t i = 0; i < image.directories.size(); ++i) {
    if (image.directories[i].id == id) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindFile(const Directory& directory, std::uint16_t id) {
  for (std::size_t i = 0; i < directory.files.size(); ++i) {
    if (directory.files[i].id == id) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> CurrentDirectory(const TokenImage& image, const ChipSession& session) {
  if (!HasMf(image)) return std::nullopt;
  if (session.current_df) {
    if (auto index = FindDirectory(image, *session.current_df)) return index;
  }
  return 0;
}

std::optional<FileRef> CurrentFile(const TokenImage& image, const ChipSession& session) {
  const auto directory = CurrentDirectory(image, session);
  if (!directory || !session.current_ef) return std::nullopt;
  const auto file = FindFile(image.directories[*directory], *session.current_ef);
  if (!file) return std::nullopt;
  return FileRef{*directory, *file};
}

bool IdentifierFree(const TokenImage& image, const Directory& directory, std::uint16_t id) {
  return id != kMasterFileId && !FindDirectory(image, id) && !FindFile(directory, id);
}

bool FileTypeKnown(std::uint8_t type, int model) {
  const FileTypeRule* rule = RuleFor(type);
  return rule != nullptr && (model != 3 || rule->on_model3);
}

bool BinaryAccessAllowed(std::uint8_t type) {
  const FileTypeRule* rule = RuleFor(type);
  return rule != nullptr && rule->binary_access;
}

std::size_t UsedSpace(const TokenImage& image) {
  std::size_t used = 0;
  for (const Directory& directory : image.directories) {
    used += kFileHeaderCost;
    for (const ElementaryFile& file : directory.files) used += kFileHeaderCost + file.contents.size();
  }
  return used;
}

std::size_t FreeSpace(const TokenImage& image) {
  const std::size_t used = UsedSpace(image);
  return used >= kChipCapacity ? 0 : kChipCapacity - used;
}

bool Fits(const TokenImage& image, std::size_t size) { return kFileHeaderCost + size <= FreeSpace(image); }

const ElementaryFile* KeyFile(const TokenImage& image) {
  if (!HasMf(image)) return nullptr;
  const auto& files = image.directories.front().files;
  const auto it = std::find_if(files.begin(), files.end(), [](const ElementaryFile& f) { return f.type == kFileKeys; });
  return it == files.end() ? nullptr : &*it;
}

void RemoveDirectory(TokenImage& image, std::uint16_t id) {
  // Children always come after their parent, so one pass from the front collects the
  // whole subtree.
  std::vector<std::uint16_t> doomed{id};
  for (const Directory& directory : image.directories) {
    if (directory.parent && std::find(doomed.begin(), doomed.end(), *directory.parent) != doomed.end()) {
      doomed.push_back(directory.id);
    }
  }
  std::erase_if(image.directories, [&](const Directory& directory) {
    return std::find(doomed.begin(), doomed.end(), directory.id) != doomed.end();
  });
}

}  // namespace tokensim::fs