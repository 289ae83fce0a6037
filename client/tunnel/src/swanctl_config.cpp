#include "swanctl_config.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "vexakey/base/hex.h"
#include "vexakey/router/proposal_groups.h"
#include "vexakey/router/router_values.h"
#include "vexakey/state/program_state.h"

namespace vexakey::tunnel {

namespace {

constexpr int kMinLifetime = 60;
constexpr int kMaxLifetime = 604800;
constexpr int kDefaultIkeLifetime = 28800;
constexpr int kDefaultEspLifetime = 3600;

int LifetimeOf(std::string_view rest, int fallback) {
  const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
  int seconds = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, seconds);
  if (digits == 0 || error != std::errc{} || seconds < kMinLifetime || seconds > kMaxLifetime) return fallback;
  return seconds;
}

std::optional<std::string> Proposal(std::string_view encryption, std::string_view hash, std::string_view group) {
  const auto cipher = router::StrongswanEncryption(encryption);
  const auto digest = router::StrongswanHash(hash);
  if (!cipher || !digest) return std::nullopt;
  std::string text = std::string(*cipher) + "-" + std::string(*digest);
  if (!group.empty()) text += "-" + std::string(group);
  return text;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  text.reserve(2 + bytes.size() * 2);  // one buffer: growth leaves no stray copy of the key
  text += "0x";
  base::AppendHex(text, base::BytesOf(bytes), base::HexCase::kLower);
  return text;
}

std::string Seconds(int seconds) { return std::to_string(seconds) + "s"; }

}  // namespace

std::optional<SwanctlProposals> MapProposals(const IpsecValues& values) {
  auto ike = Proposal(values.ike.encryption, values.ike.hash, values.ike.group);
  auto esp = Proposal(values.esp.encryption, values.esp.authentication, values.esp.pfs_group);
  if (!ike || !esp) return std::nullopt;
  return SwanctlProposals{std::move(*ike), std::move(*esp), LifetimeOf(values.ike.rest, kDefaultIkeLifetime),
                          LifetimeOf(values.esp.rest, kDefaultEspLifetime)};
}

std::optional<std::string> SwanctlConnectionText(const IpsecValues& values) {
  const auto proposals = MapProposals(values);
  if (!proposals || !router::IsDottedIpv4(values.local_ip) || !router::IsDottedIpv4(values.router_address)) {
    return std::nullopt;
  }
  const std::string name(kSwanctlConnection);
  const std::string remote_ts = values.subnet.network + "/" + std::to_string(values.subnet.prefix_length);
  std::string secret = Hex(values.psk);
  std::string text;
  text.reserve(2048 + secret.size());
  text += "# The VexaKey client's tunnel to its router. Written by the client, removed with the tunnel.\n";
  text += "connections {\n  " + name + " {\n";
  text += "    version = 1\n    aggressive = no\n";
  text += "    local_addrs = " + values.local_ip + "\n";
  text += "    remote_addrs = " + values.router_address + "\n";
  text += "    proposals = " + proposals->ike + "\n";
  text += "    encap = no\n";
  text += "    rekey_time = " + Seconds(proposals->ike_lifetime * 9 / 10) + "\n";
  text += "    over_time = " + Seconds(proposals->ike_lifetime - proposals->ike_lifetime * 9 / 10) + "\n";
  text += "    local {\n      auth = psk\n      id = " + values.local_ip + "\n    }\n";
  text += "    remote {\n      auth = psk\n      id = %any\n    }\n";
  text += "    children {\n      " + name + " {\n";
  text += "        local_ts = " + values.local_ip + "/32\n";
  text += "        remote_ts = " + remote_ts + "\n";
  text += "        mode = tunnel\n";
  text += "        esp_proposals = " + proposals->esp + "\n";
  text += "        rekey_time = " + Seconds(proposals->esp_lifetime * 9 / 10) + "\n";
  text += "        life_time = " + Seconds(proposals->esp_lifetime) + "\n";
  text += "        start_action = none\n        dpd_action = clear\n";
  text += "      }\n    }\n  }\n}\n";
  text += "secrets {\n  ike-" + name + " {\n";
  text += "    id-1 = " + values.router_address + "\n";
  text += "    secret = " + secret + "\n";
  text += "  }\n}\n";
  state::WipeText(secret);
  return text;
}

std::string SwanctlEmptyText() {
  return "# No VexaKey tunnel: loaded, this takes the client's connection and secret away.\n"
         "connections {\n}\nsecrets {\n}\n";
}

}  // namespace vexakey::tunnel
