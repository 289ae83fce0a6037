#include "ipsec_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "vexakey/base/atomic_file.h"
#include "vexakey/base/hex.h"
#include "vexakey/router/proposal_groups.h"

namespace vexakey::router_emulator {

namespace {

// A router's own shorthand for a MODP group: its size alone ("2048"). The client does not
// read it so; it takes such a field by its "1024" rule.
constexpr std::array<std::string_view, 8> kModpBits = {"768", "1024", "1536", "2048", "3072", "4096", "6144", "8192"};

constexpr std::string_view kFileName = "responder.conf";
constexpr int kIkeLifetime = 28800;
constexpr int kEspLifetime = 3600;

// The first four '-' separated fields.
std::array<std::string_view, 4> Fields(std::string_view text) {
  std::array<std::string_view, 4> fields{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dash = text.find('-');
    fields[i] = text.substr(0, dash);
    text = dash == std::string_view::npos ? std::string_view{} : text.substr(dash + 1);
  }
  fields[3] = text;
  return fields;
}

// The group as the client's table names it; else a bare MODP size; else by the "1024" rule.
std::string GroupOf(std::string_view field) {
  if (const auto named = router::NamedDhGroup(field)) return std::string(*named);
  if (std::find(kModpBits.begin(), kModpBits.end(), field) != kModpBits.end()) return "modp" + std::string(field);
  return std::string(router::DhGroupOf(field));
}

bool IsDotted(std::string_view text) {
  in_addr address{};
  return ::inet_pton(AF_INET, std::string(text).c_str(), &address) == 1;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  text.reserve(2 + bytes.size() * 2);  // one buffer: growth leaves no stray copy of the key
  text += "0x";
  base::AppendHex(text, base::BytesOf(bytes), base::HexCase::kLower);
  return text;
}

// Written whole or not at all: charon never reads half a file.
bool WriteOwnerOnly(const std::filesystem::path& file, const std::string& text) {
  return base::WriteFileAtomically(file, text, {.mode = 0600, .secret = true}) == 0;
}

}  // namespace

std::optional<std::string> StrongswanProposal(std::string_view router_text, bool esp) {
  const auto fields = Fields(router_text);
  const auto cipher = router::StrongswanEncryption(fields[0]);
  const auto hash = router::StrongswanHash(fields[1]);
  if (!cipher || !hash) return std::nullopt;
  std::string proposal = std::string(*cipher) + "-" + std::string(*hash);
  const bool pfs = router::PfsGroupOf(fields[2]).has_value();
  if (!esp || pfs) proposal += "-" + GroupOf(fields[2]);
  return proposal;
}

int ProposalLifetime(std::string_view router_text, int fallback) {
  const std::string_view rest = Fields(router_text)[3];
  int seconds = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
  return error == std::errc{} && end != rest.data() && seconds >= 60 ? seconds : fallback;
}

std::optional<std::string> ResponderFile(const TunnelSettings& tunnel, std::string_view wan_address,
                                         const std::vector<ResponderClient>& clients) {
  const auto ike = StrongswanProposal(tunnel.ike, false);
  const auto esp = StrongswanProposal(tunnel.esp, true);
  if (!ike || !esp) return std::nullopt;
  const std::string ike_life = std::to_string(ProposalLifetime(tunnel.ike, kIkeLifetime)) + "s";
  const std::string esp_life = std::to_string(ProposalLifetime(tunnel.esp, kEspLifetime)) + "s";
  std::string text = "# The router emulator's responder: one connection per client with a tunnel.\nconnections {\n";
  for (const ResponderClient& client : clients) {
    text += "  " + client.name + " {\n    version = 1\n    local_addrs = " + std::string(wan_address) + "\n";
    text += "    remote_addrs = " + client.host_address + "\n    proposals = " + *ike + "\n";
    text += "    encap = yes\n    rekey_time = " + ike_life + "\n";
    text += "    local {\n      auth = psk\n      id = " + std::string(wan_address) + "\n    }\n";
    text += "    remote {\n      auth = psk\n    }\n";
    text += "    children {\n      " + client.name + " {\n        local_ts = " + tunnel.securesubnet + "\n";
    text += "        remote_ts = dynamic\n        mode = tunnel\n        esp_proposals = " + *esp + "\n";
    text += "        life_time = " + esp_life + "\n      }\n    }\n  }\n";
  }
  text += "}\nsecrets {\n";
  for (const ResponderClient& client : clients) {
    text += "  ike-" + client.name + " {\n    secret = " + Hex(tunnel.psk.view()) + "\n  }\n";
  }
  return text + "}\n";
}

IpsecResponder::IpsecResponder(std::unique_ptr<PrivateCharon> charon, std::filesystem::path folder,
                               TunnelSettings tunnel, std::string wan_address)
    : charon_(std::move(charon)),
      folder_(std::move(folder)),
      tunnel_(std::move(tunnel)),
      wan_address_(std::move(wan_address)) {}

IpsecResponder::~IpsecResponder() {
  const std::lock_guard lock(mutex_);
  clients_.clear();
  Reload();  // takes the secrets out of charon and the file
  std::error_code ignored;
  std::filesystem::remove(folder_ / kFileName, ignored);
}

std::unique_ptr<IpsecResponder> IpsecResponder::Start(const std::filesystem::path& folder,
                                                      const TunnelSettings& tunnel, std::string wan_address,
                                                      std::string& error) {
  if (!StrongswanProposal(tunnel.ike, false) || !StrongswanProposal(tunnel.esp, true)) {
    error = "the configured ike or esp names an algorithm the responder cannot give strongSwan";
    return nullptr;
  }
  auto charon = PrivateCharon::Start(folder, "", error);
  if (!charon) return nullptr;
  return std::unique_ptr<IpsecResponder>(
      new IpsecResponder(std::move(charon), folder, tunnel, std::move(wan_address)));
}

std::string IpsecResponder::Opened(std::string_view serial, std::string_view host_address) {
  const std::lock_guard lock(mutex_);
  auto found = clients_.find(serial);
  if (found == clients_.end()) {
    found = clients_.emplace(std::string(serial), ResponderClient{"client-" + std::to_string(next_number_++), ""}).first;
  }
  found->second.host_address = IsDotted(host_address) ? std::string(host_address) : "%any";
  return "tunnel " + found->second.name + " " + Reload();
}

TunnelClosing IpsecResponder::Closed(std::string_view serial) {
  const std::lock_guard lock(mutex_);
  const auto found = clients_.find(serial);
  if (found == clients_.end()) return {};
  const std::string name = found->second.name;
  clients_.erase(found);
  // A client that connects again before this runs gets a new name, so only the old
  // tunnel ends; the reload loads whoever is connected by then.
  return {"tunnel " + name + " closing", [this, name] {
            const std::lock_guard later(mutex_);
            Reload();
            charon_->Swanctl({"--terminate", "--ike", name, "--timeout", "2"});
          }};
}

std::string IpsecResponder::Reload() {
  std::vector<ResponderClient> clients;
  for (const auto& [serial, client] : clients_) clients.push_back(client);
  std::optional<std::string> text = ResponderFile(tunnel_, wan_address_, clients);
  if (!text || !WriteOwnerOnly(folder_ / kFileName, *text)) return "not loaded: the responder file";
  std::fill(text->begin(), text->end(), '\0');
  const std::string file = (folder_ / kFileName).string();
  // --clear: the secrets of clients that left go too (loading alone keeps them).
  const int creds = charon_->Swanctl({"--load-creds", "--clear", "--noprompt", "--file", file});
  const int conns = charon_->Swanctl({"--load-conns", "--file", file});
  if (creds != 0 || conns != 0) return "not loaded: swanctl failed";
  return clients.size() == clients_.size() ? "loaded (" + std::to_string(clients.size()) + " in charon)" : "";
}

}  // namespace vexakey::router_emulator