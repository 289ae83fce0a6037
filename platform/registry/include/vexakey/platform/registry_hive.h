// One registry hive in memory, and the text file it is kept in.
//
// A hive file reads like this (strings between double quotes; a byte that is not a
// printable ASCII character, or is '"' or '%', is written %HH):
//
//   vexakey-hive 1
//   key ""
//   key "Software\Vexa\VexaKey"
//   binary "AutoConnectPin" "01a4...9e"
//   key "Software\Vexa\VexaKey\softkey"
//   sz "" "1%00"
//   dword "EnableLUA" 0
//   end
//
// "key" names a key by its full path below the hive's root; the value lines after it
// belong to it. sz data are the stored bytes (a terminating NUL included when the
// writer stored one), binary data are hex digits, dword data a decimal number. The
// decoder takes nothing else: any deviation, a duplicate key or value, a missing "end"
// or a file over the size or key limit makes the whole file unusable, with the reason.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexakey::platform {

// Value types, numbered as Windows numbers them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// Limits that keep a hive small and its parser bounded.
inline constexpr std::size_t kMaxHiveFileBytes = 1 << 20;
inline constexpr std::size_t kMaxKeyNameBytes = 255;    // one component of a key path
inline constexpr std::size_t kMaxKeyPathBytes = 1024;   // a whole key path
inline constexpr std::size_t kMaxHiveKeys = 4096;       // keys of a hive, the root included
inline constexpr std::size_t kMaxValueNameBytes = 16383;
inline constexpr std::size_t kMaxValueBytes = 64 * 1024;

struct HiveValue {
  std::string name;  // "" is the key's default value
  std::uint32_t type = kRegSz;
  std::vector<std::uint8_t> data;

  bool operator==(const HiveValue&) const = default;
};

struct HiveKey {
  std::string path;  // components joined by '\'; "" is the hive's root
  std::vector<HiveValue> values;  // in the order they were first set

  bool operator==(const HiveKey&) const = default;
};

// Key paths and value names compare without regard to ASCII letter case, and keep the
// case they were first given in.
bool NamesEqual(std::string_view a, std::string_view b);

// "" (the root) or components of 1 to 255 bytes without NUL joined by single '\'.
bool IsValidKeyPath(std::string_view path);
bool IsValidValueName(std::string_view name);
// A known type, at most kMaxValueBytes, and exactly 4 bytes for a dword.
bool IsValidValueData(std::uint32_t type, std::size_t size);

class Hive {
 public:
  Hive();

  const HiveKey* FindKey(std::string_view path) const;
  HiveKey* FindKey(std::string_view path);
  // The key at a valid `path`, made (with any missing ancestor) when absent.
  HiveKey& AddKey(std::string_view path, bool* created = nullptr);
  // Names of the keys directly below `path`, ordered by their lower-case spelling.
  std::vector<std::string> SubkeyNames(std::string_view path) const;
  // Every key, parents before children.
  std::vector<const HiveKey*> Keys() const;
  std::size_t KeyCount() const { return keys_.size(); }

  bool operator==(const Hive&) const = default;

 private:
  std::map<std::string, HiveKey, std::less<>> keys_;  // by path in lower case; the root is always there
};

const HiveValue* FindValue(const HiveKey& key, std::string_view name);
HiveValue* FindValue(HiveKey& key, std::string_view name);

struct DecodedHive {
  std::optional<Hive> hive;
  std::string error;  // set when hive is empty: why the text is not a hive (never its contents)
};

DecodedHive DecodeHive(std::string_view text);
std::string EncodeHive(const Hive& hive);

}  // namespace vexakey::platform