#include "e2e_window.h"

#include "os_class.h"
#include "platform/launcher.h"

namespace e2e {

client::DialogServices WindowServices(const std::filesystem::path& program, client::MessageBoxes& boxes,
                                      const client::DialogFeatures& parts, std::function<void()> end_process) {
  client::DialogServices services;
  services.boxes = &boxes;
  services.readers = &client::UtapiReaders();
  services.features = parts;
  services.launcher = &platform::SystemLauncher();
  services.os_version = vexakey::host::CurrentOsVersion;
  services.command_line = program.string();
  services.program_path = program.string();
  services.end_process = std::move(end_process);
  return services;
}

}  // namespace e2e
