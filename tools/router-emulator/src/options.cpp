#include "options.h"

#include <arpa/inet.h>

#include <array>
#include <cstdlib>

#include "line_format.h"

namespace vexakey::router_emulator {

const char* const kUsage = R"(usage: router-emulator [options]

Plays the branch router for the VexaKey client: the key-login and privilege interfaces
over HTTPS, and the connection-state service over HTTP, on loopback addresses.

  --address A         where the key interface listens (127.0.0.0/8; default 127.0.0.1)
  --lan-address A     where the state service listens, and the lanip handed out
                      (default: the --address)
  --ipsec-responder DIR
                      be a real tunnel end: start a charon of its own (files in DIR;
                      needs root and strongSwan) that answers each client's IKE with
                      the preshared key and proposals handed to it; the addresses may
                      then be any IPv4 addresses of this machine (network namespaces)
  --https-ports P,Q   ports of the key interface (default 443,10443)
  --http-port P       port of the state service (default 80)
                      Ports below 1024 need root or CAP_NET_BIND_SERVICE; 0 picks a
                      free port (see --ready-file). The client asks the state service
                      on port 80 only.
  --config FILE       accounts, groups, keys and tunnel settings; a file only its
                      owner may read or change (see tools/router-emulator/README.md)
  --script FILE       rules that make requests misbehave; read again on SIGHUP
  --on RULE           one more rule, after the script's (repeatable)
  --cert-dir DIR      where the CA and server certificates are kept and made when
                      missing (default ~/.local/share/vexakey/router-emulator)
  --trust-out FILE    copy the CA certificate there, for example to
                      <base>/tools/getweb-trust.pem, which getweb trusts
  --log FILE          append the log there instead of standard error
  --ready-file FILE   once every port listens, write "address=A https=P,Q lan=L
                      http=P" there
  --help              this text
)";

namespace {

using OptionReader = bool (*)(const std::string& value, Options& options, std::string& error);

std::optional<int> ParsePort(std::string_view text) { return ParseCount(text, 65535); }

// Whether the address is a loopback one is checked once all options are read: with
// --ipsec-responder any address goes.
bool ReadAddress(const std::string& value, Options& options, std::string& error) {
  if (!IsIpv4Address(value)) {
    error = "--address must be an IPv4 address";
    return false;
  }
  options.address = value;
  return true;
}

bool ReadLanAddress(const std::string& value, Options& options, std::string& error) {
  if (!IsIpv4Address(value)) {
    error = "--lan-address must be an IPv4 address";
    return false;
  }
  options.lan_address = value;
  return true;
}

bool CheckAddresses(const Options& options, std::string& error) {
  if (options.ipsec_responder) return true;
  if (!IsLoopbackAddress(options.address)) {
    error = "--address must be an IPv4 address in 127.0.0.0/8 (any address only with --ipsec-responder)";
    return false;
  }
  if (!options.lan_address.empty() && !IsLoopbackAddress(options.lan_address)) {
    error = "--lan-address must be an IPv4 address in 127.0.0.0/8 (any address only with --ipsec-responder)";
    return false;
  }
  return true;
}

bool ReadHttpsPorts(const std::string& value, Options& options, std::string& error) {
  std::vector<int> ports;
  std::string_view rest = value;
  while (true) {
    const std::size_t comma = rest.find(',');
    const auto port = ParsePort(rest.substr(0, comma));
    if (!port) {
      error = "--https-ports takes port numbers (0 to 65535) separated by commas";
      return false;
    }
    ports.push_back(*port);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  options.https_ports = ports;
  return true;
}

bool ReadHttpPort(const std::string& value, Options& options, std::string& error) {
  const auto port = ParsePort(value);
  if (!port) {
    error = "--http-port takes a port number (0 to 65535)";
    return false;
  }
  options.http_port = *port;
  return true;
}

template <std::optional<std::filesystem::path> Options::*Field>
bool ReadPath(const std::string& value, Options& options, std::string&) {
  options.*Field = value;
  return true;
}

bool ReadCertDir(const std::string& value, Options& options, std::string&) {
  options.cert_dir = value;
  return true;
}

bool ReadRule(const std::string& value, Options& options, std::string&) {
  options.rules.push_back(value);
  return true;
}

struct OptionEntry {
  std::string_view name;
  OptionReader read;
};

constexpr std::array<OptionEntry, 12> kOptions{{
    {"--address", ReadAddress},
    {"--lan-address", ReadLanAddress},
    {"--https-ports", ReadHttpsPorts},
    {"--http-port", ReadHttpPort},
    {"--config", ReadPath<&Options::config_file>},
    {"--script", ReadPath<&Options::script_file>},
    {"--on", ReadRule},
    {"--cert-dir", ReadCertDir},
    {"--trust-out", ReadPath<&Options::trust_out>},
    {"--log", ReadPath<&Options::log_file>},
    {"--ready-file", ReadPath<&Options::ready_file>},
    {"--ipsec-responder", ReadPath<&Options::ipsec_responder>},
}};

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& candidate : kOptions) {
      if (candidate.name == name) entry = &candidate;
    }
    if (!entry) {
      error = "unknown option " + name;
      return false;
    }
    if (i + 1 == arguments.size()) {
      error = name + " needs a value";
      return false;
    }
    if (!entry->read(arguments[++i], options, error)) return false;
  }
  return CheckAddresses(options, error);
}

std::filesystem::path DefaultCertificateDir() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "router-emulator-certs";
  return std::filesystem::path(home) / ".local/share/vexakey/router-emulator";
}

bool IsIpv4Address(const std::string& text) {
  in_addr address{};
  return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool IsLoopbackAddress(const std::string& text) {
  in_addr address{};
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace vexakey::router_emulator