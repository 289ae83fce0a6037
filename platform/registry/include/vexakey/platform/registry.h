// The registry store: the two hives the client uses, HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE, with keys and values of the types REG_SZ, REG_DWORD and
// REG_BINARY, called the way the Windows registry functions are called and answering
// with the same status numbers.
//
// Each hive is one text file (format in registry_hive.h). Every call reads the file
// afresh, so two processes see each other's changes; every change takes an exclusive
// lock on "<hive file>.lock", reads, changes, and replaces the file atomically (a
// temporary file, fsync, rename), so concurrent writers never lose each other's values
// and a crash leaves the old or the new file, never a mix. A damaged file is renamed
// to "<hive file>.damaged-<UTC time>", kept for inspection, reported to the log, and
// the hive reads as empty; nothing of its contents goes to the log.
//
// Key paths are below the root, components joined by '\' ("Software\Vexa\VexaKey");
// a trailing '\' is ignored, a leading one is an error as on Windows. Key paths and
// value names are compared without regard to ASCII letter case. "" names a key's
// default value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/platform/registry_hive.h"

namespace vexakey::platform {

// Status numbers, as Windows numbers the same conditions.
using RegStatus = std::int32_t;
inline constexpr RegStatus kErrorSuccess = 0;
inline constexpr RegStatus kErrorFileNotFound = 2;        // no such key or value
inline constexpr RegStatus kErrorAccessDenied = 5;        // key opened without the right, or file not writable
inline constexpr RegStatus kErrorInvalidHandle = 6;       // key not open
inline constexpr RegStatus kErrorInvalidParameter = 87;   // bad value name, type, size or buffer
inline constexpr RegStatus kErrorDiskFull = 112;
inline constexpr RegStatus kErrorBadPathname = 161;       // malformed key path
inline constexpr RegStatus kErrorMoreData = 234;          // the caller's buffer is too small
inline constexpr RegStatus kErrorRegistryIoFailed = 1016; // any other failure to read or write a hive
inline constexpr RegStatus kErrorNotEnoughQuota = 1816;   // the hive would outgrow its size limit

// The Windows name of a status ("ERROR_FILE_NOT_FOUND"), for logs.
const char* RegStatusName(RegStatus status);

enum class RegistryRoot { kCurrentUser, kLocalMachine };

// What an open key may be used for: kRead queries and lists, kWrite sets and deletes.
enum class RegistryAccess { kRead, kWrite, kAllAccess };

// Receives one line per event worth a log entry (a damaged hive, a failed write).
// A store made without one writes these lines to standard error.
using RegistryLog = std::function<void(const std::string& line)>;

struct RegistryLocation {
  std::filesystem::path current_user;   // hive file of HKEY_CURRENT_USER
  std::filesystem::path local_machine;  // hive file of HKEY_LOCAL_MACHINE
  bool local_machine_shared = false;    // in the machine directory, readable by every user
};

inline constexpr const char* kMachineRegistryDir = "/var/lib/vexakey";

// Where the hives are kept. With $VEXAKEY_REGISTRY_DIR set, both files are there.
// Otherwise HKEY_CURRENT_USER is "hkcu.reg" in the user's directory
// ($XDG_CONFIG_HOME/vexakey, else ~/.config/vexakey), and HKEY_LOCAL_MACHINE is
// "hklm.reg" in `machine_dir` when that directory exists and this process may write
// there (an installation made it so), else "hklm.reg" in the user's directory: an
// ordinary user then keeps machine settings of their own, where Windows would have
// refused the write.
RegistryLocation DefaultRegistryLocation(const std::filesystem::path& machine_dir = kMachineRegistryDir);

// An open key. Holds no file open: closing only forgets it.
class RegistryKey {
 public:
  bool is_open() const { return open_; }
  RegStatus Close();

 private:
  friend class RegistryStore;
  RegistryRoot root_ = RegistryRoot::kCurrentUser;
  std::string path_;
  RegistryAccess access_ = RegistryAccess::kRead;
  bool open_ = false;
};

class RegistryStore {
 public:
  explicit RegistryStore(RegistryLog log = {});
  explicit RegistryStore(RegistryLocation location, RegistryLog log = {});

  // Opens an existing key (RegOpenKeyEx). "" opens the root itself.
  RegStatus OpenKey(RegistryRoot root, std::string_view subkey, RegistryAccess access, RegistryKey* key) const;
  // Opens a key, making it and its missing ancestors first (RegCreateKeyEx).
  RegStatus CreateKey(RegistryRoot root, std::string_view subkey, RegistryAccess access, RegistryKey* key,
                      bool* created = nullptr);

  // RegQueryValueEx: `type` and `data` may be null. With `data` null, *size receives the
  // value's size; with a buffer smaller than the value, kErrorMoreData and *size the size.
  RegStatus QueryValue(const RegistryKey& key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                       std::uint32_t* size) const;
  // RegSetValueEx: stores `size` bytes as given (a REG_SZ writer includes its NUL).
  RegStatus SetValue(const RegistryKey& key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                     std::uint32_t size);
  RegStatus DeleteValue(const RegistryKey& key, std::string_view name);

  // Names of the key's values, in the order they were first set, and of its subkeys.
  RegStatus ValueNames(const RegistryKey& key, std::vector<std::string>* names) const;
  RegStatus SubkeyNames(const RegistryKey& key, std::vector<std::string>* names) const;

  const RegistryLocation& location() const { return location_; }

 private:
  RegistryLocation location_;
  RegistryLog log_;
};

}  // namespace vexakey::platform