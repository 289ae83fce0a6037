#include "vexakey/tunnel/swanctl_tool.h"

#include <algorithm>
#include <optional>
#include <string>

#include "swanctl_config.h"
#include "vexakey/router/router_values.h"
#include "vexakey/state/program_state.h"
#include "vexakey/tunnel/strongswan_setup.h"
#include "vexakey/tunnel/swanctl_output.h"
#include "vexakey/tunnel/tunnel_file.h"
#include "vexakey/tunnel/tunnel_guard.h"

namespace vexakey::tunnel {

namespace {

constexpr int kCommandMs = 10000;
// swanctl gives up on an initiate after this many seconds (a wrong preshared key in IKEv1
// main mode gets no readable answer at all); the capture waits a little longer.
constexpr int kInitiateSeconds = 10;
constexpr int kInitiateCaptureMs = (kInitiateSeconds + 5) * 1000;
constexpr int kTerminateSeconds = 5;

constexpr std::string_view kFailurePrefix = "The IPsec tunnel was not set up: ";

// swanctl with the socket it should use; each command text starts with the quoted program.
struct Swanctl {
  std::string program;
  std::string uri;
  std::filesystem::path folder;

  std::string Command(std::string_view arguments) const {
    return "\"" + program + "\" " + std::string(arguments) + " --uri " + uri;
  }
  std::string FileArgument(std::string_view name) const { return "--file \"" + (folder / name).string() + "\""; }
};

std::optional<Swanctl> FindSwanctl() {
  const auto program = SwanctlProgram();
  const auto uri = ViciUri();
  const auto folder = TunnelDirectory();
  if (!program || !uri || !folder) return std::nullopt;
  return Swanctl{program->string(), *uri, *folder};
}

platform::CaptureResult Run(const Swanctl& swanctl, std::string_view arguments, IpsecHost& host,
                            int timeout_ms = kCommandMs) {
  platform::CaptureLimits limits;
  limits.timeout_ms = timeout_ms;
  return host.launcher.Capture(swanctl.Command(arguments), limits, host.working_dir);
}

void Say(IpsecHost& host, std::string_view reason) {
  if (host.detail_line) host.detail_line(std::string(kFailurePrefix) + std::string(reason) + ".");
}

bool Fail(IpsecHost& host, std::string_view reason) {
  host.tunnel_failed = true;
  Say(host, reason);
  return false;
}

void Unusable(IpsecHost& host, StrongswanProblem problem, std::string_view reason) {
  host.strongswan_problem = problem;
  Fail(host, reason);
}

// Whether charon holds no connection but the client's; nothing when it was not reached.
std::optional<bool> OnlyOursLoaded(const Swanctl& swanctl, IpsecHost& host) {
  const auto names = ListedConnections(Run(swanctl, "--list-conns --raw", host).output);
  if (!names) return std::nullopt;
  return std::all_of(names->begin(), names->end(), [](const std::string& name) { return name == kSwanctlConnection; });
}

// Loads the secret and the connection of `file_name`. An empty file takes the client's
// away; --clear makes the secret go too, which loading alone would keep.
bool Load(const Swanctl& swanctl, std::string_view file_name, bool clear_secrets, IpsecHost& host) {
  const std::string file = swanctl.FileArgument(file_name);
  const auto creds =
      Run(swanctl, std::string("--load-creds --noprompt ") + (clear_secrets ? "--clear " : "") + file, host);
  const auto conns = Run(swanctl, "--load-conns " + file, host);
  return creds.started && conns.started && conns.output.find("successfully loaded") != std::string::npos;
}

// Takes the client's connection and secret out of charon, when nothing else is loaded.
void Unload(const Swanctl& swanctl, IpsecHost& host) {
  if (OnlyOursLoaded(swanctl, host) != true) return;
  if (!EnsurePrivateFolder(swanctl.folder)) return;
  const std::filesystem::path empty = swanctl.folder / kEmptyFileName;
  if (WritePrivateFile(empty, SwanctlEmptyText())) Load(swanctl, kEmptyFileName, true, host);
  WipeAndDeleteFile(empty);
}

// The file goes last: a guard watching it (tunnel_guard.h) stays until all is gone.
void TakeDown(const Swanctl& swanctl, IpsecHost& host, bool force) {
  const std::string seconds = std::to_string(force ? 2 : kTerminateSeconds);
  Run(swanctl,
      "--terminate --ike " + std::string(kSwanctlConnection) + (force ? " --force" : "") + " --timeout " + seconds,
      host);
  Unload(swanctl, host);
  WipeAndDeleteFile(swanctl.folder / kConnectionFileName);
}

// Charon finds the secret by the router's address.
bool ResolveRouter(IpsecValues& values, TunnelParameters& tunnel, IpsecHost& host) {
  if (router::IsDottedIpv4(values.router_address)) return true;
  const std::optional<std::string> dotted = host.resolve ? host.resolve(tunnel.router_address) : std::nullopt;
  if (!dotted || !router::IsDottedIpv4(*dotted)) return false;
  tunnel.router_address = *dotted;
  values.router_address = *dotted;
  return true;
}

bool WriteConnection(const Swanctl& swanctl, const IpsecValues& values, IpsecHost& host) {
  std::optional<std::string> text = SwanctlConnectionText(values);
  if (!text) return Fail(host, "the router's IKE or ESP proposal names an algorithm strongSwan is not given here");
  const bool written = EnsurePrivateFolder(swanctl.folder) &&
                       WritePrivateFile(swanctl.folder / kConnectionFileName, *text);
  state::WipeText(*text);
  if (!written) return Fail(host, "its connection file could not be written to " + swanctl.folder.string());
  return true;
}

}  // namespace

bool SwanctlTunnelInstalled(platform::Launcher& launcher) {
  const std::optional<Swanctl> swanctl = FindSwanctl();
  if (!swanctl) return false;
  platform::CaptureLimits limits;
  limits.timeout_ms = kCommandMs;
  const std::string listing =
      launcher.Capture(swanctl->Command("--list-sas --ike " + std::string(kSwanctlConnection) + " --raw"), limits)
          .output;
  return listing.find("list-sa event {" + std::string(kSwanctlConnection) + " {") != std::string::npos &&
         listing.find("state=INSTALLED") != std::string::npos;
}

void SwanctlTool::Install(const IpsecValues& given, TunnelParameters& tunnel, IpsecHost& host) const {
  g_bIpsecApplied = true;
  host.tunnel_failed = false;
  host.strongswan_problem = StrongswanProblem::kNone;
  const std::optional<Swanctl> swanctl = FindSwanctl();
  if (!swanctl) {
    const StrongswanProblem problem = FindStrongswanProblem();
    Unusable(host, problem == StrongswanProblem::kNone ? StrongswanProblem::kCharonNotRunning : problem,
             "strongSwan's swanctl, charon's socket or a private folder for the connection is missing");
    return;
  }
  IpsecValues values = given;
  if (!ResolveRouter(values, tunnel, host)) {
    Fail(host, "the router's address does not resolve to an IPv4 address");
    return;
  }
  const std::optional<bool> only_ours = OnlyOursLoaded(*swanctl, host);
  if (!only_ours) {
    Unusable(host, StrongswanProblem::kCharonNotRunning, ReasonOf(InitiateOutcome::kCharonUnreachable));
    return;
  }
  if (!*only_ours) {
    Unusable(host, StrongswanProblem::kCharonBusy,
             "charon holds other connections, and loading the tunnel with swanctl would unload them");
    return;
  }
  if (!WriteConnection(*swanctl, values, host)) return;
  // From here on a client that dies leaves something behind, even during the initiate.
  StartTunnelGuard(host);
  if (!Load(*swanctl, kConnectionFileName, false, host)) {
    Fail(host, "charon did not take the connection");
    TakeDown(*swanctl, host, true);
    return;
  }
  const auto initiate = Run(*swanctl,
                            "--initiate --child " + std::string(kSwanctlConnection) + " --timeout " +
                                std::to_string(kInitiateSeconds),
                            host, kInitiateCaptureMs);
  const InitiateOutcome outcome = JudgeInitiate(initiate.output);
  if (outcome == InitiateOutcome::kEstablished) return;
  if (outcome == InitiateOutcome::kCharonUnreachable) host.strongswan_problem = StrongswanProblem::kCharonNotRunning;
  Fail(host, ReasonOf(outcome));
  // A half-open IKE SA would go on retrying for minutes.
  TakeDown(*swanctl, host, true);
}

void SwanctlTool::Remove(IpsecHost& host) const {
  if (const std::optional<Swanctl> swanctl = FindSwanctl()) {
    TakeDown(*swanctl, host, host.client_gone);
  } else if (const auto folder = TunnelDirectory()) {
    WipeAndDeleteFile(*folder / kConnectionFileName);
  }
  host.dialog.StopTimers();
}

}  // namespace vexakey::tunnel
