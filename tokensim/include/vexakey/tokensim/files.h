// The chip's file system as it is stored: the master file (MF), the directories (DFs)
// below it and the elementary files (EFs) in each directory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vexakey::tokensim {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kMasterFileId = 0x3F00;
inline constexpr std::size_t kMinMfNameLength = 5;
inline constexpr std::size_t kMaxMfNameLength = 16;

// Elementary file types the chip knows (the type byte of CREATE EF).
enum FileType : std::uint8_t {
  kFileBinary = 0,
  kFileKeys = 9,  // holds the records WRITE KEY stores
  kFilePublicKey = 10,
  kFilePrivateKey = 11,
  kFilePrivateKeyShortId = 15,
};

struct ElementaryFile {
  std::uint16_t id = 0;
  std::uint8_t type = kFileBinary;
  std::uint8_t short_id = 0;  // 0 (none) to 30
  std::uint8_t read_condition = 0x0F;
  std::uint8_t write_condition = 0x0F;
  Bytes contents;  // its length is the file size fixed at creation

  bool operator==(const ElementaryFile&) const = default;
};

struct Directory {
  std::uint16_t id = 0;
  std::optional<std::uint16_t> parent;  // none for the MF
  std::uint8_t create_condition = 0x0F;  // to add a file or directory here
  std::uint8_t delete_condition = 0x0F;  // to remove one from here
  Bytes name;                            // the MF's name; empty for other directories
  std::vector<ElementaryFile> files;

  bool operator==(const Directory&) const = default;
};

}  // namespace vexakey::tokensim