#include <algorithm>
#include <iostream>
#include <optional>

#include "hive_file.h"
#include "vexakey/platform/registry.h"

namespace vexakey::platform {

namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kSharedFileMode = 0644;

struct StatusName {
  RegStatus status;
  const char* name;
};
constexpr StatusName kStatusNames[] = {
    {kErrorSuccess, "ERROR_SUCCESS"},
    {kErrorFileNotFound, "ERROR_FILE_NOT_FOUND"},
    {kErrorAccessDenied, "ERROR_ACCESS_DENIED"},
    {kErrorInvalidHandle, "ERROR_INVALID_HANDLE"},
    {kErrorInvalidParameter, "ERROR_INVALID_PARAMETER"},
    {kErrorDiskFull, "ERROR_DISK_FULL"},
    {kErrorBadPathname, "ERROR_BAD_PATHNAME"},
    {kErrorMoreData, "ERROR_MORE_DATA"},
    {kErrorRegistryIoFailed, "ERROR_REGISTRY_IO_FAILED"},
    {kErrorNotEnoughQuota, "ERROR_NOT_ENOUGH_QUOTA"},
};

// The key path as kept: a trailing '\' dropped; nothing when malformed.
std::optional<std::string> NormalizedPath(std::string_view subkey) {
  // Drops a single backslash: "Software\App\" becomes "Software\App", while a second one would
  // stay and be judged by IsValidKeyPath.
  if (subkey.ends_with('\\')) subkey.remove_suffix(1);
  if (!IsValidKeyPath(subkey)) return std::nullopt;
  return std::string(subkey);
}

// kAllAccess passes both this test and MayWrite. So would an unknown value, which is why OpenKey
// and CreateKey refuse those with IsKnownAccess before storing them.
bool MayRead(RegistryAccess access) { return access != RegistryAccess::kWrite; }
bool MayWrite(RegistryAccess access) { return access != RegistryAccess::kRead; }
bool IsKnownAccess(RegistryAccess access) {
  return access == RegistryAccess::kRead || access == RegistryAccess::kWrite || access == RegistryAccess::kAllAccess;
}

// The result can be called without a test for an empty function.
RegistryLog LogOrStandardError(RegistryLog log) {
  if (log) return log;
  return [](const std::string& line) { std::cerr << line << '\n'; };
}

// Reads the hive that holds `key`, and finds the key in it.
class KeyReader {
 public:
  // Check status() before key(), since the pointer is null unless the status is kErrorSuccess. The
  // key lies inside hive_, so references to it end with the reader.
  KeyReader(const HiveFile& file, const std::string& path) {
    status_ = file.Read(&hive_);
    if (status_ == kErrorSuccess) {
      key_ = hive_.FindKey(path);
      if (!key_) status_ = kErrorFileNotFound;
    }
  }
  RegStatus status() const { return status_; }
  const HiveKey& key() const { return *key_; }
  const Hive& hive() const { return hive_; }

 private:
  Hive hive_;
  const HiveKey* key_ = nullptr;
  RegStatus status_ = kErrorSuccess;
};

// HiveFile keeps a reference to `log`, so callers pass the store's own member, not a temporary.
// Only a shared machine hive gets the mode that lets other users read it.
HiveFile FileOf(const RegistryLocation& location, RegistryRoot root, const RegistryLog& log) {
  if (root == RegistryRoot::kLocalMachine) {
    return HiveFile(location.local_machine, location.local_machine_shared ? kSharedFileMode : kPrivateFileMode, log);
  }
  return HiveFile(location.current_user, kPrivateFileMode, log);
}

}  // namespace

const char* RegStatusName(RegStatus status) {
  for (const StatusName& entry : kStatusNames) {
    if (entry.status == status) return entry.name;
  }
  return "ERROR_UNKNOWN";
}

RegStatus RegistryKey::Close() {
  // A second Close, or one on a handle that was not opened, reports an invalid handle.
  if (!open_) return kErrorInvalidHandle;
  open_ = false;
  path_.clear();
  return kErrorSuccess;
}

RegistryStore::RegistryStore(RegistryLog log) : RegistryStore(DefaultRegistryLocation(), std::move(log)) {}

RegistryStore::RegistryStore(RegistryLocation location, RegistryLog log)
    : location_(std::move(location)), log_(LogOrStandardError(std::move(log))) {}

RegStatus RegistryStore::OpenKey(RegistryRoot root, std::string_view subkey, RegistryAccess access,
                                 RegistryKey* key) const {
  const std::optional<std::string> path = NormalizedPath(subkey);
  if (!path) return kErrorBadPathname;
  if (!IsKnownAccess(access)) return kErrorInvalidParameter;
  // The key has to exist now, but nothing keeps it there; later calls look it up again by path.
  const KeyReader reader(FileOf(location_, root, log_), *path);
  if (reader.status() != kErrorSuccess) return reader.status();
  // The handle is filled only after all checks, so a failed open leaves the caller's handle as it
  // was.
  key->root_ = root;
  key->path_ = *path;
  key->access_ = access;
  key->open_ = true;
  return kErrorSuccess;
}

RegStatus RegistryStore::CreateKey(RegistryRoot root, std::string_view subkey, RegistryAccess access,
                                   RegistryKey* key, bool* created) {
  const std::optional<std::string> path = NormalizedPath(subkey);
  if (!path) return kErrorBadPathname;
  if (!IsKnownAccess(access)) return kErrorInvalidParameter;
  bool made = false;
  const RegStatus status = FileOf(location_, root, log_).Update([&](Hive& hive, bool* changed) {
    // `made` tells a new key from an existing one. Only a new one counts as a change, so creating
    // a key that exists does not rewrite the file.
    hive.AddKey(*path, &made);
    *changed = made;
    return kErrorSuccess;
  });
  // On failure neither `created` nor the handle is touched.
  if (status != kErrorSuccess) return status;
  if (created) *created = made;
  key->root_ = root;
  key->path_ = *path;
  key->access_ = access;
  key->open_ = true;
  return kErrorSuccess;
}

RegStatus RegistryStore::QueryValue(const RegistryKey& key, std::string_view name, std::uint32_t* type,
                                    std::uint8_t* data, std::uint32_t* size) const {
  if (!key.open_) return kErrorInvalidHandle;
  if (!MayRead(key.access_)) return kErrorAccessDenied;
  // A buffer without a size is refused, as its room would be unknown.
  if (!IsValidValueName(name) || (data && !size)) return kErrorInvalidParameter;
  const KeyReader reader(FileOf(location_, key.root_, log_), key.path_);
  if (reader.status() != kErrorSuccess) return reader.status();
  const HiveValue* value = FindValue(reader.key(), name);
  if (!value) return kErrorFileNotFound;
  if (type) *type = value->type;
  // With no size asked for, the call just tells whether the value exists and what type it has.
  if (!size) return kErrorSuccess;
  const auto needed = static_cast<std::uint32_t>(value->data.size());
  // Nothing is copied into a buffer that is too small: with room for 4 and a value of 10 bytes,
  // *size becomes 10 and the caller can retry. With a null `data` the call succeeds and only
  // reports the size.
  if (data && *size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  if (data) std::copy(value->data.begin(), value->data.end(), data);
  *size = needed;
  return kErrorSuccess;
}

RegStatus RegistryStore::SetValue(const RegistryKey& key, std::string_view name, std::uint32_t type,
                                  const std::uint8_t* data, std::uint32_t size) {
  if (!key.open_) return kErrorInvalidHandle;
  if (!MayWrite(key.access_)) return kErrorAccessDenied;
  // The size is checked before the bytes are copied below. Null data is accepted with size 0 and
  // stores an empty value if the type permits one.
  if (!IsValidValueName(name) || !IsValidValueData(type, size) || (!data && size > 0)) return kErrorInvalidParameter;
  const std::vector<std::uint8_t> bytes(data, data + size);
  return FileOf(location_, key.root_, log_).Update([&](Hive& hive, bool* changed) {
    // A key removed meanwhile (a damaged hive set aside) comes back, as the handle is open.
    HiveKey& stored = hive.AddKey(key.path_);
    HiveValue* value = FindValue(stored, name);
    // Three cases: a missing value is added, a different one is overwritten under the name it
    // already has, and an equal one returns without setting *changed, which spares a write.
    if (!value) {
      stored.values.push_back(HiveValue{std::string(name), type, bytes});
    } else if (value->type != type || value->data != bytes) {
      value->type = type;
      value->data = bytes;
    } else {
      return kErrorSuccess;
    }
    *changed = true;
    return kErrorSuccess;
  });
}

RegStatus RegistryStore::DeleteValue(const RegistryKey& key, std::string_view name) {
  if (!key.open_) return kErrorInvalidHandle;
  if (!MayWrite(key.access_)) return kErrorAccessDenied;
  if (!IsValidValueName(name)) return kErrorInvalidParameter;
  return FileOf(location_, key.root_, log_).Update([&](Hive& hive, bool* changed) {
    HiveKey* stored = hive.FindKey(key.path_);
    HiveValue* value = stored ? FindValue(*stored, name) : nullptr;
    // A missing key and a missing value give the same status; as it is not kErrorSuccess, the hive
    // is not written back.
    if (!value) return kErrorFileNotFound;
    // FindValue returned a pointer into this vector, so subtracting its start gives the index that
    // erase needs.
    stored->values.erase(stored->values.begin() + (value - stored->values.data()));
    *changed = true;
    return kErrorSuccess;
  });
}

RegStatus RegistryStore::ValueNames(const RegistryKey& key, std::vector<std::string>* names) const {
  if (!key.open_) return kErrorInvalidHandle;
  if (!MayRead(key.access_)) return kErrorAccessDenied;
  const KeyReader reader(FileOf(location_, key.root_, log_), key.path_);
  if (reader.status() != kErrorSuccess) return reader.status();
  // Cleared only once the read has succeeded, so an error leaves the caller's list alone.
  names->clear();
  for (const HiveValue& value : reader.key().values) names->push_back(value.name);
  return kErrorSuccess;
}

RegStatus RegistryStore::SubkeyNames(const RegistryKey& key, std::vector<std::string>* names) const {
  if (!key.open_) return kErrorInvalidHandle;
  if (!MayRead(key.access_)) return kErrorAccessDenied;
  const KeyReader reader(FileOf(location_, key.root_, log_), key.path_);
  if (reader.status() != kErrorSuccess) return reader.status();
  *names = reader.hive().SubkeyNames(key.path_);
  return kErrorSuccess;
}

}  // namespace vexakey::platform