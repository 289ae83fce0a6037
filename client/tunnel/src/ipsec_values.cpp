#include "vexakey/tunnel/ipsec_values.h"

#include "vexakey/state/program_state.h"

namespace vexakey::tunnel {

IpsecValues::~IpsecValues() { state::WipeText(psk); }

std::optional<IpsecValues> DeriveIpsecValues(const TunnelParameters& tunnel) {
  if (!router::IsDottedIpv4(tunnel.local_ip) || !router::IsRouterHost(tunnel.router_address) ||
      !router::IsPresharedKey(tunnel.psk)) {
    return std::nullopt;
  }
  auto subnet = router::ParseSecureSubnet(tunnel.secure_subnet);
  auto ike = router::ParseIkeProposal(tunnel.ike);
  auto esp = router::ParseEspProposal(tunnel.esp);
  if (!subnet || !ike || !esp) return std::nullopt;
  IpsecValues values;
  values.local_ip = tunnel.local_ip;
  values.router_address = tunnel.router_address;
  values.subnet = std::move(*subnet);
  values.ike = std::move(*ike);
  values.esp = std::move(*esp);
  values.psk = tunnel.psk;
  return values;
}

}  // namespace vexakey::tunnel
