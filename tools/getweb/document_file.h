// The reply file, written so that a reader never sees half of it: the body goes into a
// temporary file beside the target, which is renamed over the target only when the
// whole reply has arrived. The temporary file is private to the user (mode 0600), as
// replies may carry keys. While it exists, a stop signal removes it (stop_signal.h).
#pragma once

#include <filesystem>
#include <string>

namespace getweb {

class DocumentFile {
 public:
  explicit DocumentFile(std::filesystem::path target) : target_(std::move(target)) {}
  ~DocumentFile() { Discard(); }
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  // Removes a reply left by an earlier run, so that a failed request never leaves an
  // old reply looking like the answer to this one. Missing is fine.
  bool RemoveOld(std::string& error);

  // Starts a fresh temporary file (dropping one begun before).
  bool Begin(std::string& error);
  bool Write(const char* data, std::size_t size);
  // Moves the complete body to the target.
  bool Commit(std::string& error);
  // Drops the temporary file, if any.
  void Discard();

 private:
  std::filesystem::path target_;
  std::string temp_path_;
  int fd_ = -1;
};

}  // namespace getweb
