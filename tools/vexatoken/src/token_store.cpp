#include "vexakey/vexatoken/token_store.h"

#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vexakey/base/hex.h"
#include "vexakey/tokensim/image_file.h"

namespace vexakey::vexatoken {

namespace fs = std::filesystem;

namespace {
bool SamePath(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}
}  // namespace

fs::path TokenStore::Resolve(const std::string& name_or_path) const {
  if (name_or_path.find('/') != std::string::npos || name_or_path.ends_with(".vxt")) {
    return fs::absolute(name_or_path);
  }
  return dir_.root() / "tokens" / (name_or_path + ".vxt");
}

std::string TokenStore::Create(const fs::path& image, const tokensim::TokenImage& contents) const {
  std::error_code ec;
  fs::create_directories(image.parent_path(), ec);
  if (ec) return "cannot create " + image.parent_path().string() + ": " + ec.message();
  tokensim::ImageFile file(image);
  return file.Create(contents);
}

std::optional<int> TokenStore::SlotHolding(const fs::path& image) const {
  for (int slot = 0; slot < dir_.slot_count(); ++slot) {
    if (auto inserted = dir_.Inserted(slot); inserted && SamePath(inserted->image, image)) return slot;
  }
  return std::nullopt;
}

std::optional<int> TokenStore::FirstEmptySlot() const {
  for (int slot = 0; slot < dir_.slot_count(); ++slot) {
    std::error_code ec;
    if (!fs::is_symlink(dir_.SlotLink(slot), ec)) return slot;
  }
  return std::nullopt;
}

std::string TokenStore::Insert(const fs::path& image, std::optional<int> slot, int& used_slot) const {
  std::string error;
  tokensim::ImageFile file(image);
  if (!file.Current(error)) return error;
  if (auto holder = SlotHolding(image)) return "token is already inserted in slot " + std::to_string(*holder);
  if (!slot) slot = FirstEmptySlot();
  if (!slot) return "every reader slot holds a token; remove one first";
  if (*slot < 0 || *slot >= dir_.slot_count()) {
    return "no slot " + std::to_string(*slot) + " (slots 0 to " + std::to_string(dir_.slot_count() - 1) + ")";
  }
  std::error_code ec;
  fs::create_directories(dir_.root(), ec);
  if (ec) return "cannot create " + dir_.root().string() + ": " + ec.message();
  // symlink() fails when the slot is taken, so two inserts cannot both win.
  const fs::path absolute = fs::absolute(image);
  if (::symlink(absolute.c_str(), dir_.SlotLink(*slot).c_str()) != 0) {
    return errno == EEXIST ? "slot " + std::to_string(*slot) + " already holds a token"
                           : "cannot insert into slot " + std::to_string(*slot) + ": " + std::strerror(errno);
  }
  used_slot = *slot;
  return {};
}

std::string TokenStore::Remove(int slot) const {
  if (slot < 0 || slot >= dir_.slot_count()) return "no slot " + std::to_string(slot);
  std::error_code ec;
  if (!fs::is_symlink(dir_.SlotLink(slot), ec)) return "slot " + std::to_string(slot) + " is empty";
  if (::unlink(dir_.SlotLink(slot).c_str()) != 0) return "cannot remove the token: " + std::string(std::strerror(errno));
  return {};
}

std::optional<tokensim::Serial> ParseSerial(const std::string& text) {
  const auto bytes = base::DecodeHex(text);
  if (!bytes || bytes->size() != tokensim::kSerialLength) return std::nullopt;
  tokensim::Serial serial{};
  std::copy(bytes->begin(), bytes->end(), serial.begin());
  return serial;
}

std::string HexText(std::span<const std::uint8_t> bytes, const char* separator) {
  return base::Hex(bytes, base::HexCase::kUpper, separator);
}

}  // namespace vexakey::vexatoken