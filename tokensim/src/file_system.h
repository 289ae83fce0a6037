// Look-ups and rules of the chip's file system, shared by the commands and the image
// decoder. Directories and files are addressed by index so a command can find them in
// the image and change them in its working copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "vexakey/tokensim/chip.h"
#include "vexakey/tokensim/token_image.h"

namespace vexakey::tokensim::fs {

struct FileRef {
  std::size_t directory;
  std::size_t file;
};

bool HasMf(const TokenImage& image);
std::optional<std::size_t> FindDirectory(const TokenImage& image, std::uint16_t id);
std::optional<std::size_t> FindFile(const Directory& directory, std::uint16_t id);

// The directory the session stands in: its current DF while that exists, else the MF.
std::optional<std::size_t> CurrentDirectory(const TokenImage& image, const ChipSession& session);
// The EF selected or created last, if it still exists.
std::optional<FileRef> CurrentFile(const TokenImage& image, const ChipSession& session);

// A new file or directory may not take the MF's identifier, a directory's identifier
// anywhere on the chip, or the identifier of a file in the same directory.
bool IdentifierFree(const TokenImage& image, const Directory& directory, std::uint16_t id);

bool FileTypeKnown(std::uint8_t type, int model);
// Only binary and public-key files can be read and written as bytes.
bool BinaryAccessAllowed(std::uint8_t type);
inline constexpr std::uint8_t kMaxShortId = 30;

std::size_t UsedSpace(const TokenImage& image);
std::size_t FreeSpace(const TokenImage& image);
// Room for one more file of this size (size 0 for a directory)?
bool Fits(const TokenImage& image, std::size_t size);

// The MF's key file, which holds the key records.
const ElementaryFile* KeyFile(const TokenImage& image);

// Removes a directory and everything below it (keys go with the MF's key file only).
void RemoveDirectory(TokenImage& image, std::uint16_t id);

}  // namespace tokensim::fs