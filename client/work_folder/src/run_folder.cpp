#include <stdlib.h>

#include <string>
#include <system_error>

#include "vexakey/work_folder/work_folder.h"

namespace vexakey::work_folder {

RunFolder::RunFolder(std::string_view prefix) {
  const std::filesystem::path runtime = platform::RuntimeFolder();
  prepared_ = {runtime, platform::MakePrivateFolder(runtime)};
  if (!prepared_.ready()) return;
  std::string name = (runtime / prefix).string() + ".XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) {  // made 0700
    prepared_ = {runtime, platform::FolderRefusal::kCannotMake};
    return;
  }
  prepared_.folder = name;
  made_ = true;
}

RunFolder::~RunFolder() {
  if (!made_) return;
  std::error_code ignored;
  std::filesystem::remove_all(prepared_.folder, ignored);
}

}  // namespace vexakey::work_folder
