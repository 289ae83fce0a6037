// The command line of router-emulator.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexakey::router_emulator {

struct Options {
  std::string address = "127.0.0.1";  // the key interface (the router's WAN side)
  std::string lan_address;            // the state service; empty: `address`
  std::vector<int> https_ports{443, 10443};
  int http_port = 80;
  std::optional<std::filesystem::path> config_file, script_file, trust_out, log_file, ready_file;
  std::vector<std::string> rules;  // --on
  std::filesystem::path cert_dir;  // empty: DefaultCertificateDir()
  std::optional<std::filesystem::path> ipsec_responder;  // a charon of its own, its files there
  bool help = false;

  const std::string& StateAddress() const { return lan_address.empty() ? address : lan_address; }
};

extern const char* const kUsage;

// False with an error text when the arguments (without the program name) are not usable.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// ~/.local/share/vexakey/router-emulator, or ./router-emulator-certs without a home.
std::filesystem::path DefaultCertificateDir();

// An IPv4 address written as four decimal numbers.
bool IsIpv4Address(const std::string& text);
// An IPv4 address in 127.0.0.0/8, written as four decimal numbers.
bool IsLoopbackAddress(const std::string& text);

}  // namespace vexakey::router_emulator