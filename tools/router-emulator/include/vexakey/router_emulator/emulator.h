// The router's side of the key-login, state and privilege interfaces: one request in,
// one outcome out, with no sockets involved. Safe to call from several threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vexakey/router_emulator/basic_auth.h"
#include "vexakey/router_emulator/config.h"
#include "vexakey/router_emulator/key_registry.h"
#include "vexakey/router_emulator/request_names.h"
#include "vexakey/router_emulator/script.h"

namespace vexakey::router_emulator {

// Where a request arrived: the HTTPS key interface on the router's WAN side, or the
// plain-HTTP state service on its LAN address.
enum class Service { kKeyInterface, kStateService };

struct Request {
  Service service = Service::kKeyInterface;
  std::string_view path;   // "/usbStartConnection.htm"
  std::string_view query;  // the text after '?', as sent
  std::optional<Credentials> login;
};

struct Outcome {
  int http_status = 200;
  std::string reply;     // the body; 401 asks for a basic login
  bool drop = false;     // break the connection off without an answer
  int hang_ms = 0;       // say nothing this long first (before time scaling)
  int slow_ms = 0;       // send the headers at once, the body spread over this long (before scaling)
  std::uint64_t body_size = 0;  // pad the body with filler lines to this many bytes (padded_body.h)
  std::string log_line;  // what happened, without passwords, keys or access codes
  std::function<void()> after_answer;  // to run once the answer has gone out; may be empty
};

// What closing a key's tunnel leaves for after the answer: a router answers the stop
// first and ends its side of the tunnel after, never keeping the client waiting for it.
struct TunnelClosing {
  std::string note;                    // for the request's log line
  std::function<void()> after_answer;  // may be empty
};

// Told when a key's tunnel opens (its response was accepted; again when it connects anew)
// and when it closes (its stop was confirmed, or it reported itself stolen). Called while
// the request is being answered, before the client has the reply, so a tunnel end is
// ready before the client asks for it; Opened returns a note for the request's log line.
class TunnelListener {
 public:
  virtual ~TunnelListener() = default;
  virtual std::string Opened(std::string_view serial, std::string_view host_address) = 0;
  virtual TunnelClosing Closed(std::string_view serial) = 0;
};

class Emulator {
 public:
  // `config` as it will be used (see FinishConfig); the keys it names are known from
  // the start.
  explicit Emulator(Config config);

  Outcome Handle(const Request& request);

  // Puts a new script in force and starts counting occurrences afresh.
  void ReplaceScript(Script script);

  // Null: nobody listens (the default).
  void SetTunnelListener(TunnelListener* listener);

  const Config& config() const { return config_; }

 private:
  std::mutex mutex_;
  Config config_;
  KeyRegistry keys_;
  Script script_;
  std::array<int, kRequestNameCount> counts_{};
  TunnelListener* tunnel_listener_ = nullptr;

  // Tells the listener what a request did to the tunnel of `serial`; its note goes on the
  // outcome's log line, and what is left for after the answer into the outcome.
  void NoteTunnelChange(RequestName name, std::string_view serial, bool was_connected, Outcome& outcome);
};

// Fills what the configuration left open: the LAN address handed out, the router
// addresses given to provisioned keys, the certificate text, and a random preshared
// key.
void FinishConfig(Config& config, std::string_view wan_address, std::string_view lan_address,
                  std::string_view certificate_text);

}  // namespace vexakey::router_emulator