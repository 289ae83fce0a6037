/*
 * Checks the host at start-up and collects the warnings to show. RunHostChecks wraps the launcher
 * in a capture function, gets the smart-card service going, then fills the outcome from the
 * registry and a firewall query. The service step adds no warning and leaves no mark in the
 * outcome.
 */
#include "host_warnings.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "vexakey/host/host_checks.h"
#include "vexakey/platform/clock.h"
#include "vexakey/platform/registry.h"
#include "vexakey/settings/registry_value.h"
#include "vexakey/texts/messages.h"

namespace vexakey::app {
namespace {

host::CommandCapture CaptureWith(platform::Launcher& launcher) {
  // The launcher is held by reference, so the returned function must not outlive it.
  return [&launcher](const std::string& command, std::size_t capacity, int initial_pause_ms) {
    platform::Pause(initial_pause_ms);
    platform::CaptureLimits limits;
    limits.max_bytes = capacity;
    return launcher.Capture(command, limits).output;
  };
}

// Gives no value when the key cannot be opened or the query fails. The buffer has room for 4
// bytes, the size of a DWORD such as EnableLUA, and is cut to the size the store reports.
std::optional<std::vector<std::uint8_t>> ReadMachineValue(const std::string& key_path, const std::string& name) {
  platform::RegistryStore& store = settings::TheRegistryStore();
  platform::RegistryKey key;
  if (store.OpenKey(platform::RegistryRoot::kLocalMachine, key_path, platform::RegistryAccess::kRead, &key) !=
      platform::kErrorSuccess) {
    return std::nullopt;
  }
  constexpr std::uint32_t kValueBytes = 4;
  std::vector<std::uint8_t> data(kValueBytes);
  std::uint32_t size = kValueBytes;
  const platform::RegStatus status = store.QueryValue(key, name, nullptr, data.data(), &size);
  // Closed before the status is tested, so both ways out leave the key closed.
  key.Close();
  if (status != platform::kErrorSuccess) return std::nullopt;
  data.resize(size);
  return data;
}

std::string SmartCardServiceStart() {
  const char* windows = std::getenv("SystemRoot");
  // An unset or empty SystemRoot falls back to C:\Windows.
  return std::string("cmd /c ") + (windows && *windows ? windows : "C:\\Windows") +
         "\\system32\\svchost.exe -k LocalService";
}

void EnsureSmartCardService(platform::Launcher& launcher, const host::CommandCapture& capture) {
  // A service already running ends the step here, so nothing is started twice.
  if (host::CheckCommandOutput(capture, host::kServiceQuery)) return;
  launcher.Start(SmartCardServiceStart());
  host::CheckCommandOutput(capture, host::kServiceStart);  // its result does not matter
}

}  // namespace

HostCheckOutcome RunHostChecks(platform::Launcher& launcher, const platform::OsVersion& version, int language) {
  const host::CommandCapture capture = CaptureWith(launcher);
  EnsureSmartCardService(launcher, capture);

  HostCheckOutcome outcome;
  outcome.uac_disabled = host::IsUacDisabled(ReadMachineValue);
  outcome.firewall_on = host::CheckCommandOutput(capture, host::kFirewallQuery);
  // The minor number picks the wording: 0 is Vista, 1 is Windows 7.
  const int minor = static_cast<int>(version.minor);
  if (!outcome.uac_disabled) {
    outcome.warnings.push_back(texts::HostCheckMessage(texts::HostWarning::kUacOn, minor, language));
  }
  if (!outcome.firewall_on) {
    outcome.warnings.push_back(texts::HostCheckMessage(texts::HostWarning::kFirewallOff, minor, language));
  }
  return outcome;
}

}  // namespace vexakey::app
