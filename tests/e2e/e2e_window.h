// The services of a client window started from a base directory as its program would be:
// the real token readers, launcher and OS version, the given message boxes and parts.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "vexakey/app/edition.h"
#include "vexakey/app/vpn_client_dlg.h"

namespace e2e {

vexakey::app::DialogServices WindowServices(const std::filesystem::path& program, vexakey::app::MessageBoxes& boxes,
                                      const vexakey::app::DialogFeatures& parts, std::function<void()> end_process);

// The window of `edition` started as `program` would start it: in the program's folder,
// with the program-wide state an earlier window of the same test process left reset.
std::unique_ptr<vexakey::app::CVPNClientDlg> StartWindow(const vexakey::app::Edition& edition,
                                                         const std::filesystem::path& program,
                                                         vexakey::app::MessageBoxes& boxes,
                                                         const vexakey::app::DialogFeatures& parts,
                                                         std::function<void()> end_process);

// Ends a window StartWindow started; no worker posts to it afterwards.
void EndWindow(std::unique_ptr<vexakey::app::CVPNClientDlg>& dialog);

// Clicks control `id`, which must be an enabled button (a fatal test failure if not).
void ClickButton(vexakey::app::CVPNClientDlg& dialog, int id);

}  // namespace e2e
