#include "vexakey/platform/registry_hive.h"

#include <algorithm>

namespace vexakey::platform {

namespace {

// Folds ASCII only and ignores the locale, so map keys come out the same in every process; bytes
// above 127 stay as they are.
char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldChar);
  return folded;
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldChar(x) == FoldChar(y);
         });
}

bool IsValidKeyPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.size() > kMaxKeyPathBytes || path.find('\0') != std::string_view::npos) return false;
  for (;;) {
    const std::size_t slash = path.find('\\');
    const std::string_view component = path.substr(0, slash);
    // An empty component covers a leading, doubled or trailing separator: "A\" leaves "" after "A"
    // is taken off, and is refused.
    if (component.empty() || component.size() > kMaxKeyNameBytes) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

bool IsValidValueName(std::string_view name) {
  return name.size() <= kMaxValueNameBytes && name.find('\0') == std::string_view::npos;
}

bool IsValidValueData(std::uint32_t type, std::size_t size) {
  switch (type) {
    case kRegSz:
    case kRegBinary: return size <= kMaxValueBytes;
    case kRegDword: return size == 4;
    default: return false;
  }
}

// The root must exist from the start, because the upward walk in AddKey stops only at a key it
// finds.
Hive::Hive() { keys_.emplace("", HiveKey{}); }

const HiveKey* Hive::FindKey(std::string_view path) const {
  const auto it = keys_.find(Folded(path));
  return it == keys_.end() ? nullptr : &it->second;
}

HiveKey* Hive::FindKey(std::string_view path) {
  const auto it = keys_.find(Folded(path));
  return it == keys_.end() ? nullptr : &it->second;
}

HiveKey& Hive::AddKey(std::string_view path, bool* created) {
  if (created) *created = false;
  const std::string folded = Folded(path);
  const std::string_view folded_view(folded);
  // Walk up to the deepest key that exists (the root always does), noting the lengths
  // of the missing paths on the way: each key costs a lookup or two, however deep.
  std::size_t known = path.size();
  std::vector<std::size_t> missing;
  // With "Software" present, "SOFTWARE\Vexa\Key" notes lengths 17 and 13 and stops at 8. Length 0
  // is the root and is found, so known - 1 cannot wrap around.
  while (keys_.find(folded_view.substr(0, known)) == keys_.end()) {
    missing.push_back(known);
    const std::size_t slash = folded_view.rfind('\\', known - 1);
    known = slash == std::string_view::npos ? 0 : slash;
  }
  HiveKey* key = &keys_.find(folded_view.substr(0, known))->second;
  // Shortest first, so each parent exists before its child. The example adds "Software\Vexa", then
  // "Software\Vexa\Key"; map nodes do not move, so the pointer to the parent survives the
  // insertion.
  for (auto length = missing.rbegin(); length != missing.rend(); ++length) {
    // A new key continues its parent's spelling, as the parent was first written.
    const std::size_t start = known == 0 ? 0 : known + 1;
    std::string spelled = key->path.empty() ? std::string() : key->path + '\\';
    spelled += path.substr(start, *length - start);
    key = &keys_.emplace(folded.substr(0, *length), HiveKey{std::move(spelled), {}}).first->second;
    known = *length;
    if (created) *created = true;
  }
  return *key;
}

std::vector<std::string> Hive::SubkeyNames(std::string_view path) const {
  const std::string prefix = path.empty() ? std::string() : Folded(path) + '\\';
  std::vector<std::string> names;
  // Keys sharing a prefix are adjacent in the sorted map, so the scan can stop at the first
  // mismatch. The prefix ends in a separator, which keeps "ab" out of the children of "a".
  for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it) {
    const std::string_view rest = std::string_view(it->first).substr(prefix.size());
    // An empty rest is the root meeting its own empty prefix; a separator in the rest marks a
    // deeper descendant.
    if (!rest.empty() && rest.find('\\') == std::string_view::npos) {
      names.emplace_back(LastComponent(it->second.path));
    }
  }
  return names;
}

std::vector<const HiveKey*> Hive::Keys() const {
  std::vector<const HiveKey*> keys;
  keys.reserve(keys_.size());
  // A parent's path is a prefix of its child's and so sorts first, though a sibling such as "a b"
  // may fall between "a" and "a\c".
  for (const auto& [folded, key] : keys_) keys.push_back(&key);
  return keys;
}

const HiveValue* FindValue(const HiveKey& key, std::string_view name) {
  // The result points into the key's vector, so adding or removing values can invalidate it.
  const auto it = std::find_if(key.values.begin(), key.values.end(),
                               [&](const HiveValue& value) { return NamesEqual(value.name, name); });
  return it == key.values.end() ? nullptr : &*it;
}

HiveValue* FindValue(HiveKey& key, std::string_view name) {
  return const_cast<HiveValue*>(FindValue(static_cast<const HiveKey&>(key), name));
}

}  // namespace vexakey::platform