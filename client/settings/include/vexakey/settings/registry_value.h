// CRegistry: one registry text value bound to its path. It caches the value, reads it
// on demand and writes it on assignment; reads fail quietly to the default text.
#pragma once

#include <string>

#include "vexakey/platform/registry.h"

namespace vexakey::settings {

// The registry store the client's settings live in (the user's and the machine's hive).
platform::RegistryStore& TheRegistryStore();
// Where the store reports a damaged hive; the client points it at its log.
void SetRegistryLog(platform::RegistryLog log);

class CRegistry {
 public:
  CRegistry() = default;
  // path: the subkey, a backslash and the value name. The value is read at once.
  CRegistry(const std::string& path, const std::string& default_text, bool force = false,
            platform::RegistryRoot root = platform::RegistryRoot::kCurrentUser);
  CRegistry(const CRegistry&) = default;
  CRegistry& operator=(const CRegistry&) = default;

  // The text: read afresh unless already read (or always, with force).
  operator std::string();
  // Caches and writes the text when it differs from the cached one (or always, with force).
  CRegistry& operator=(const std::string& text);
  // Caches and writes the text whatever was there; returns the store's status.
  platform::RegStatus Set(const std::string& text);
  // Writes the cached text; returns the store's status.
  platform::RegStatus Write();

  const std::string& subkey() const { return subkey_; }
  const std::string& value_name() const { return value_name_; }
  bool was_read() const { return read_; }

 private:
  std::string Read();

  platform::RegistryRoot root_ = platform::RegistryRoot::kCurrentUser;
  std::string value_name_;
  std::string subkey_;
  std::string cached_;
  std::string default_;
  bool read_ = false;
  bool force_ = false;
};

}  // namespace vexakey::settings
