// Simulated tokens as the user handles them: created in a store, inserted into a
// reader slot, removed, listed. Shared by the vexatoken tool and the tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "vexakey/tokensim/token_image.h"
#include "vexakey/transport/sim_dir.h"

namespace vexakey::vexatoken {

class TokenStore {
 public:
  explicit TokenStore(transport::SimDirectory dir) : dir_(std::move(dir)) {}

  const transport::SimDirectory& dir() const { return dir_; }
  // A bare name is a token of the store ($SIM/tokens/<name>.vxt); anything with a
  // '/' or ending in ".vxt" is a path of its own.
  std::filesystem::path Resolve(const std::string& name_or_path) const;

  // Each returns "" on success, else a message for the user.
  std::string Create(const std::filesystem::path& image, const tokensim::TokenImage& contents) const;
  std::string Insert(const std::filesystem::path& image, std::optional<int> slot, int& used_slot) const;
  std::string Remove(int slot) const;

  std::optional<int> SlotHolding(const std::filesystem::path& image) const;
  std::optional<int> FirstEmptySlot() const;

 private:
  transport::SimDirectory dir_;
};

// "0102030405060708" -> bytes; nullopt unless exactly 16 hex digits.
std::optional<tokensim::Serial> ParseSerial(const std::string& text);
std::string HexText(std::span<const std::uint8_t> bytes, const char* separator = "");

}  // namespace vexakey::vexatoken