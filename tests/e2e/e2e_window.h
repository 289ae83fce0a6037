// The services of a client window started from a base directory as its program would be:
// the real token readers, launcher and OS version, the given message boxes and parts.
#pragma once

#include <filesystem>
#include <functional>

#include "client/app/vpn_client_dlg.h"

namespace e2e {

client::DialogServices WindowServices(const std::filesystem::path& program, client::MessageBoxes& boxes,
                                      const client::DialogFeatures& parts, std::function<void()> end_process);

}  // namespace e2e
