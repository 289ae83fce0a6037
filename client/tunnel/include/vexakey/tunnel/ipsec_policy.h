// ApplyIpsecPolicy: installs the tunnel policy that makes the system protect the
// traffic between this PC and the router's secure subnet with an ESP tunnel, or
// removes it again. The tool depends on the OS class:
//  - "2000", "xp": the Windows policy tool, written out of the program's resources as
//    "SetIPSec.exe" in the working directory for the moment of use and deleted after;
//  - "vista" (Vista and 7): "netsh advfirewall consec";
//  - "linux": strongSwan, through swanctl and the system's charon (swanctl_tool.h);
//  - "other": none; nothing is written or started.
// Started commands are not checked: a policy that did not take shows only when the
// connection state query through the tunnel fails.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string_view>

#include "vexakey/platform/launcher.h"
#include "vexakey/tunnel/ipsec_dialog_requests.h"
#include "vexakey/tunnel/ipsec_values.h"
#include "vexakey/tunnel/name_resolver.h"
#include "vexakey/tunnel/strongswan_setup.h"

namespace vexakey::tunnel {

inline constexpr int IPSEC_APPLY = 1;
inline constexpr int IPSEC_REMOVE = 2;

// Set when the connect procedure installed a tunnel policy; the connect-result handler
// reads and clears it, the dialog clears it at start-up.
extern std::atomic<bool> g_bIpsecApplied;

// What the routine works with.
struct IpsecHost {
  platform::Launcher& launcher;
  std::filesystem::path working_dir;  // where the tool file goes and commands run; empty: the current one
  IpsecDialogRequests& dialog;
  NameResolver resolve = ResolveIpv4Address;
  // Where a tool that learns how its work went says so (an English detail line of the
  // message list); empty: nowhere.
  std::function<void(std::string_view english)> detail_line = nullptr;
  // Set by a tool that knows its installation failed ("linux": charon could not bring
  // the tunnel up), so the connect procedure need not ask the router through it.
  bool tunnel_failed = false;
  // Set with tunnel_failed when strongSwan itself is not usable here (rather than the
  // tunnel failing to come up): trying other addresses or ports cannot help then.
  StrongswanProblem strongswan_problem = StrongswanProblem::kNone;
  // The guard program (tunnel_guard.h) the "linux" class starts as it loads a tunnel, so
  // the tunnel does not outlive this process; empty: no guard.
  std::filesystem::path tunnel_guard = {};
  // The client that set the tunnel up has ended: a removal takes the tunnel down at once
  // rather than waiting for the router's word.
  bool client_gone = false;
};

// Mode IPSEC_APPLY installs the policy for `tunnel`, IPSEC_REMOVE removes it. In this
// order: the values are derived and checked (install); the dialog is asked to set
// (install) or empty (remove) the clean-up Run value; the tool of the OS class does its
// part, each command followed by a 200 ms pause that ends early once the command's
// program has ended; a removal stops the echo timers; and at the end of every call the
// dialog's post-pending flag is cleared. On "vista" an installation replaces a router
// address given as a name by its dotted address in `tunnel`, for the later requests.
//
// False when nothing was done: an unknown mode, or an installation whose values fail
// their checks (then no command starts, the Run value and g_bIpsecApplied stay as they
// were, and only the end-of-call clearing happens).
bool ApplyIpsecPolicy(int mode, std::string_view os_class, TunnelParameters& tunnel, IpsecHost& host);

// Whether the tunnel of `os_class` stands as soon as ApplyIpsecPolicy has installed it:
// on "linux", whose installation returns once charon has reported the child SA
// established, and on "other", which has no tunnel. Not on the Windows classes, whose
// tools only start commands that the system carries out afterwards.
bool TunnelUpOnceApplied(std::string_view os_class);

}  // namespace vexakey::tunnel
