// The router emulator as a running program, for tests that talk to it over sockets:
// started on a loopback address of its own with ports the system picks, stopped (and
// waited for) when the object goes away.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct RouterEmulatorSetup {
  std::string config;  // the configuration file's text
  std::string script;  // the script file's text; empty for none
  std::string address;  // empty: a random one from 127.0.0.0/8
  std::string https_ports = "0,0";
  std::string http_port = "0";
  std::vector<std::string> extra_arguments;
  // The network namespace to start it in ("ip netns exec", which execs: the process is
  // the emulator itself); empty: this one.
  std::string netns;
};

class RouterEmulatorProcess {
 public:
  // Files (configuration, script, certificates, log) live in `dir`, made when missing;
  // a later emulator in the same folder keeps the certificates (and so the server
  // certificate, as long as its address is the same).
  RouterEmulatorProcess(const std::filesystem::path& dir, const RouterEmulatorSetup& setup);
  ~RouterEmulatorProcess();
  RouterEmulatorProcess(const RouterEmulatorProcess&) = delete;
  RouterEmulatorProcess& operator=(const RouterEmulatorProcess&) = delete;

  // True once every port listens; false when the program did not come up.
  bool Listening() const { return listening_; }
  const std::string& address() const { return address_; }
  const std::vector<int>& https_ports() const { return https_ports_; }
  int http_port() const { return http_port_; }
  // The CA certificate the emulator hands out for clients to trust.
  std::filesystem::path TrustFile() const { return dir_ / "trust.pem"; }
  // Its certificate directory: the certificate its HTTPS ports present (and hand out as
  // QSERVER_CERT), and its CA. Without server.pem a start issues a new one from the CA.
  std::filesystem::path ServerCertificateFile() const { return dir_ / "certs" / "server.pem"; }
  std::filesystem::path CaCertificateFile() const { return dir_ / "certs" / "ca.pem"; }
  std::filesystem::path CaKeyFile() const { return dir_ / "certs" / "ca.key"; }
  // Puts that certificate beside the getweb in `tools_dir` as the one it trusts.
  void TrustFromGetwebIn(const std::filesystem::path& tools_dir) const;
  std::string LogText() const;

  // Replaces the script file, has the program read it again and waits until it has.
  bool ReloadScript(const std::string& script);

  // Ends the program at once (SIGKILL), as a router that loses power would, and waits
  // for it: whatever it was answering breaks off.
  void Kill();

 private:
  bool WaitUntilListening();

  std::filesystem::path dir_;
  std::string address_;
  pid_t pid_ = -1;
  bool listening_ = false;
  std::vector<int> https_ports_;
  int http_port_ = 0;
};

// An address in 127.0.0.0/8 other than 127.0.0.1, so that parallel tests rarely meet.
std::string RandomLoopbackAddress();

}  // namespace test_support
