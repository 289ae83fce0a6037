// The client's work folder: getweb runs there and leaves its reply files and its log
// there, and the client reads and deletes them there (the preshared key and the access
// code pass through it). It is the user's own and private, in the runtime folder
// (vexakey::platform::RuntimeFolder()), never beside the programs: their base directory may be
// read-only and shared by several users.
//
// Each edition has a folder of its own: the two may run at the same time (their
// single-instance locks differ), and would otherwise share getweb's one log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "vexakey/platform/user_folders.h"

namespace vexakey::work_folder {

inline constexpr std::string_view kUserEditionFolder = "VexaKey";
inline constexpr std::string_view kAdminEditionFolder = "VexaKeyAdmin";

// The work folder of the edition whose folder name is `edition_folder`; empty when there
// is no runtime folder.
std::filesystem::path WorkFolder(std::string_view edition_folder);

// A folder made ready, or the folder that stands in the way and why.
struct PreparedFolder {
  std::filesystem::path folder;
  platform::FolderRefusal refusal = platform::FolderRefusal::kNone;

  bool ready() const { return refusal == platform::FolderRefusal::kNone; }
  // "cannot use the work folder <folder>: <reason>", in English.
  std::string Problem() const;
};

// Makes the edition's work folder ready: the runtime folder and then the work folder,
// each made (0700) when missing. An existing one that is a link, not a folder, another
// user's or open to others is refused, never changed.
PreparedFolder PrepareWorkFolder(std::string_view edition_folder);

// The work folder of one run of a program that may run several times at once
// (vexakey-provision): made afresh (0700) inside the runtime folder, with a name no other
// run has, and removed with everything in it when the object goes.
class RunFolder {
 public:
  // `prefix` begins the folder's name.
  explicit RunFolder(std::string_view prefix);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // The folder made (empty when none could be), or the runtime folder refused.
  const PreparedFolder& prepared() const { return prepared_; }

 private:
  PreparedFolder prepared_;
  bool made_ = false;
};

}  // namespace vexakey::work_folder
