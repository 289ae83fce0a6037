// One hive file on disk: read it, or change it under the writers' lock and replace it
// atomically. A damaged file is set aside and the hive reads as empty.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>

#include "vexakey/platform/registry.h"

namespace vexakey::platform {

class HiveFile {
 public:
  // `mode` is the permission of the files made; `log` must outlive the object.
  HiveFile(std::filesystem::path path, mode_t mode, const RegistryLog& log);

  // A missing file is an empty hive.
  RegStatus Read(Hive* hive) const;

  // Runs `change` on the current hive under the lock; writes the hive back when it
  // returns kErrorSuccess and sets *changed. Returns what `change` returned, or why the
  // hive could not be read or written.
  using Change = std::function<RegStatus(Hive& hive, bool* changed)>;
  RegStatus Update(const Change& change) const;

 private:
  enum class Outcome { kRead, kDamaged, kFailed };
  Outcome ReadOnce(Hive* hive, RegStatus* status, std::string* damage) const;
  void SetAside(const std::string& damage) const;
  RegStatus Write(const Hive& hive) const;
  void Log(const std::string& line) const;

  std::filesystem::path path_;
  mode_t mode_;
  const RegistryLog& log_;
};

}  // namespace vexakey::platform