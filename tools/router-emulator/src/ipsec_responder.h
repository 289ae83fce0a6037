// The router as a real tunnel end: a charon of the emulator's own (private_charon.h)
// answers the clients' IKE as the responder. When a key's response is accepted, the
// preshared key and proposals handed to it are loaded as a connection for that client
// (IKEv1 main mode with a preshared key, whose secret therefore has no identity: it is
// chosen before the peer has said who it is; UDP encapsulation forced, as kernels without
// ESP need it); when the key stops, its connection and secret are taken away and its
// tunnel is ended, after the stop has been answered: a router does not keep a client
// waiting for its own clean-up.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vexakey/router_emulator/config.h"
#include "vexakey/router_emulator/emulator.h"
#include "vexakey/router_emulator/private_charon.h"

namespace vexakey::router_emulator {

// The strongSwan proposal of a router IKE or ESP text ("3des-sha1-modp1024-28800" gives
// "3des-sha1-modp1024"): its group as the client's table names it (proposal_groups.h:
// strongSwan's names and "groupN"/"dhN"), or as a bare MODP size ("2048"), else modp1024
// when the field holds "1024" and modp768 otherwise; an ESP text whose third field is "",
// "none", "nopfs", "no", "off" or "0" gets no group (no PFS). Nothing for an algorithm
// without a strongSwan name here.
std::optional<std::string> StrongswanProposal(std::string_view router_text, bool esp);

// The lifetime in seconds a router text names in its fourth field, or `fallback`.
int ProposalLifetime(std::string_view router_text, int fallback);

struct ResponderClient {
  std::string name;          // "client-1": never the serial, which may hold a soft key's password
  std::string host_address;  // the client's address; "%any" when not a dotted one
};

// The responder's swanctl file for the clients connected now; nothing when a proposal
// does not map.
std::optional<std::string> ResponderFile(const TunnelSettings& tunnel, std::string_view wan_address,
                                         const std::vector<ResponderClient>& clients);

class IpsecResponder final : public TunnelListener {
 public:
  // Starts the charon in `folder` for a router whose key interface is `wan_address`.
  static std::unique_ptr<IpsecResponder> Start(const std::filesystem::path& folder, const TunnelSettings& tunnel,
                                               std::string wan_address, std::string& error);
  ~IpsecResponder() override;

  std::string Opened(std::string_view serial, std::string_view host_address) override;
  // Takes the client out at once; its connection is unloaded and its tunnel ended once
  // the stop has been answered.
  TunnelClosing Closed(std::string_view serial) override;

 private:
  IpsecResponder(std::unique_ptr<PrivateCharon> charon, std::filesystem::path folder, TunnelSettings tunnel,
                 std::string wan_address);
  // Writes the file of the clients now connected and has charon load it; a note for the
  // log. The caller holds mutex_.
  std::string Reload();

  std::mutex mutex_;  // the clients, the file and charon's commands
  std::unique_ptr<PrivateCharon> charon_;
  std::filesystem::path folder_;
  TunnelSettings tunnel_;
  std::string wan_address_;
  std::map<std::string, ResponderClient, std::less<>> clients_;  // by serial
  int next_number_ = 1;
};

}  // namespace vexakey::router_emulator