#include "vexakey/work_folder/work_folder.h"

#include <string>

namespace vexakey::work_folder {

std::filesystem::path WorkFolder(std::string_view edition_folder) {
  const std::filesystem::path runtime = platform::RuntimeFolder();
  return runtime.empty() ? runtime : runtime / edition_folder;
}

std::string PreparedFolder::Problem() const {
  const std::string name = folder.empty() ? std::string() : " " + folder.string();
  return "cannot use the work folder" + name + ": " + std::string(platform::RefusalReason(refusal));
}

PreparedFolder PrepareWorkFolder(std::string_view edition_folder) {
  const std::filesystem::path runtime = platform::RuntimeFolder();
  if (const platform::FolderRefusal refusal = platform::MakePrivateFolder(runtime);
      refusal != platform::FolderRefusal::kNone) {
    return {runtime, refusal};
  }
  const std::filesystem::path folder = runtime / edition_folder;
  return {folder, platform::MakePrivateFolder(folder)};
}

}  // namespace vexakey::work_folder
