// The reply file, written so that a reader never sees half of it: the body goes into a
// temporary file in the target's folder, which becomes the target only when the whole
// reply has arrived. The temporary file is private to the user (mode 0600), as replies
// may carry keys. It has no name (O_TMPFILE) until then, so even a getweb killed outright
// leaves none of it; where the file system has no unnamed files it is named beside the
// target, and a stop signal removes it while it exists (stop_signal.h).
#pragma once

#include <filesystem>
#include <string>

namespace vexakey::getweb {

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
  // Commit for a file without a name: links it in as the target.
  bool CommitUnnamed(std::string& error);

  std::filesystem::path target_;
  std::string temp_path_;  // empty for a file without a name
  int fd_ = -1;
};

}  // namespace vexakey::getweb