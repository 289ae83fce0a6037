// "linux": strongSwan's charon carries the tunnel, driven with swanctl through the
// launcher (no shell). Installing writes the connection file (swanctl_config.h) into the
// user's private folder (tunnel_file.h), loads its secret and connection and initiates
// the child, waiting for charon's word; removing terminates the tunnel, unloads the
// connection and secret, and wipes and deletes the file. The preshared key goes into
// that file only, never into a command line. With host.tunnel_guard set, installing starts
// the guard (tunnel_guard.h) once the file is written, so a client killed from then on
// leaves nothing behind.
//
// swanctl loads connections as a whole set: loading a file unloads every connection
// charon holds that the file lacks. So the client works only with a charon that holds
// no connection but its own: it checks that first and, when another is loaded, leaves
// charon alone and says why.
#pragma once

#include "vexakey/tunnel/ipsec_tool.h"

namespace vexakey::tunnel {

inline constexpr std::string_view kConnectionFileName = "vexakey.conf";
inline constexpr std::string_view kEmptyFileName = "vexakey-empty.conf";

// Whether charon still holds the client's tunnel with its child SA installed; false too
// when strongSwan cannot be asked. Traffic for the router's LAN goes only while it does:
// without the tunnel it would leave in clear.
bool SwanctlTunnelInstalled(platform::Launcher& launcher);

class SwanctlTool final : public IpsecTool {
 public:
  // Sets g_bIpsecApplied, as every class does; on a failure sets host.tunnel_failed,
  // says why in a detail line and takes away whatever it had loaded. A router address
  // given as a name is resolved (charon's secret is found by address) and replaced in
  // `tunnel` too.
  void Install(const IpsecValues& values, TunnelParameters& tunnel, IpsecHost& host) const override;
  // With host.client_gone the tunnel is taken down without waiting for the router.
  void Remove(IpsecHost& host) const override;
  // The initiate returns once charon has reported the child SA established (or failed,
  // which Install says through host.tunnel_failed).
  bool UpOnceInstalled() const override { return true; }
};

}  // namespace vexakey::tunnel
