// router-emulator: the branch router's key-login, state and privilege interfaces on
// loopback addresses, for tests and the demo. See tools/router-emulator/README.md.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <chrono>
#include <thread>
#include <vector>

#include "certificates.h"
#include "http_front.h"
#include "ipsec_responder.h"
#include "log_sink.h"
#include "options.h"
#include "startup.h"
#include "vexakey/base/atomic_file.h"
#include "vexakey/router_emulator/emulator.h"

namespace {

using namespace vexakey::router_emulator;

constexpr std::size_t kWorkersPerListener = 32;

struct Listener {
  std::unique_ptr<httplib::Server> server;
  std::string address;
  int port = 0;
  std::thread thread;
};

int Fail(const std::string& message) {
  std::cerr << "router-emulator: " << message << "\n";
  return 1;
}

bool Bind(Listener& listener, std::string& error) {
  if (listener.port == 0) {
    listener.port = listener.server->bind_to_any_port(listener.address.c_str());
  } else if (!listener.server->bind_to_port(listener.address.c_str(), listener.port)) {
    listener.port = -1;
  }
  if (listener.port > 0) return true;
  error = "cannot listen on " + listener.address + ":" + std::to_string(listener.port);
  error += " (ports below 1024 need root or CAP_NET_BIND_SERVICE; see --https-ports, --http-port)";
  return false;
}

std::string JoinPorts(const std::vector<Listener>& listeners, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (text.empty() ? "" : ",") + std::to_string(listeners[i].port);
  return text;
}

bool WriteReadyFile(const std::filesystem::path& file, const std::string& line) {
  return vexakey::base::WriteFileAtomically(file, line + "\n", {.mode = 0644}) == 0;
}

void ReloadScript(const Options& options, Emulator& emulator, LogSink& log) {
  Script script;
  std::string error;
  if (!LoadScript(options.script_file, options.rules, script, error)) {
    log.Write("script not reloaded, keeping the old one: " + error);
    return;
  }
  const std::size_t rules = script.size();
  emulator.ReplaceScript(std::move(script));
  log.Write("script reloaded: " + std::to_string(rules) + " rule(s), occurrences counted afresh");
}

// Blocks the signals the main thread waits for, before any other thread exists, so that
// every thread inherits the mask and sigwait() alone sees them.
sigset_t BlockControlSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  return signals;
}

// The emulator as configured and scripted, with its certificates in place; nullptr
// with an error text.
std::unique_ptr<Emulator> PrepareEmulator(const Options& options, LogSink& log, CertificateFiles& certificates,
                                          std::string& error) {
  Config config;
  if (options.config_file && !LoadConfigFile(*options.config_file, config, error)) return nullptr;
  if (!config.administrator && config.accounts.empty()) log.Write("no account configured: every login is refused");

  std::vector<std::string> addresses{options.address};
  if (options.StateAddress() != options.address) addresses.push_back(options.StateAddress());
  const auto cert_dir = options.cert_dir.empty() ? DefaultCertificateDir() : options.cert_dir;
  if (!EnsureCertificates(cert_dir, addresses, certificates, error)) return nullptr;
  if (options.trust_out && !PublishFile(certificates.ca_cert, *options.trust_out, error)) return nullptr;
  // Keys are provisioned with the certificate the key interface presents, which their
  // client then pins (a P-256 certificate: some 700 characters, well within the 1499 of
  // a key's profile).
  FinishConfig(config, options.address, options.StateAddress(), CertificateLine(certificates.server_cert));

  Script script;
  if (!LoadScript(options.script_file, options.rules, script, error)) return nullptr;
  log.Write("script: " + std::to_string(script.size()) + " rule(s)");
  auto emulator = std::make_unique<Emulator>(std::move(config));
  emulator->ReplaceScript(std::move(script));
  return emulator;
}

// One listener per HTTPS port for the key interface, then one for the state service,
// all bound; false with an error text.
bool BindListeners(const Options& options, const CertificateFiles& certificates, Emulator& emulator, LogSink& log,
                   Silences& silences, std::vector<Listener>& listeners, std::string& error) {
  // A tunnel end answers on its WAN side outside the tunnel: the key interface's packets
  // skip the tunnel's routes (the state service's go through it).
  const bool bypass_tunnel = options.ipsec_responder.has_value();
  for (int port : options.https_ports) {
    listeners.push_back({std::make_unique<httplib::SSLServer>(certificates.server_cert.c_str(),
                                                              certificates.server_key.c_str()),
                         options.address, port, {}});
    if (!listeners.back().server->is_valid()) {
      error = "cannot load the server certificate " + certificates.server_cert.string();
      return false;
    }
  }
  listeners.push_back({std::make_unique<httplib::Server>(), options.StateAddress(), options.http_port, {}});
  for (std::size_t i = 0; i < listeners.size(); ++i) {
    const Service service = i + 1 < listeners.size() ? Service::kKeyInterface : Service::kStateService;
    // Scripted silences hold a worker each; retries and echoes must still find one free.
    listeners[i].server->new_task_queue = [] { return new httplib::ThreadPool(kWorkersPerListener); };
    // A reply goes out as headers and body in two writes; without TCP_NODELAY (which
    // accepted sockets inherit from the listening one) the body waits for the delayed
    // acknowledgement, some 40 ms per request.
    const bool mark = bypass_tunnel && service == Service::kKeyInterface;
    listeners[i].server->set_socket_options([mark](int sock) {
      httplib::default_socket_options(sock);
      const int yes = 1;
      ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      if (mark) ::setsockopt(sock, SOL_SOCKET, SO_MARK, &kBypassMark, sizeof kBypassMark);
    });
    ServeEmulator(*listeners[i].server, service, emulator, log, silences);
    if (!Bind(listeners[i], error)) return false;
  }
  return true;
}

std::string ReadyLine(const Options& options, const std::vector<Listener>& listeners) {
  const std::size_t https_count = options.https_ports.size();
  return "address=" + options.address + " https=" + JoinPorts(listeners, 0, https_count) +
         " lan=" + options.StateAddress() + " http=" + JoinPorts(listeners, https_count, listeners.size());
}

// SIGHUP reads the script again; SIGINT and SIGTERM end the wait.
void WaitForStop(const sigset_t& signals, const Options& options, Emulator& emulator, LogSink& log) {
  for (int received = 0;;) {
    if (sigwait(&signals, &received) != 0) continue;
    if (received != SIGHUP) return;
    ReloadScript(options, emulator, log);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "router-emulator: " << error << "\n\n" << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  LogSink log(options.log_file);
  if (!log.ok()) return Fail("cannot open the log file " + options.log_file->string());
  CertificateFiles certificates;
  const std::unique_ptr<Emulator> emulator = PrepareEmulator(options, log, certificates, error);
  if (!emulator) return Fail(error);

  // Before any thread: charon is started with fork.
  std::unique_ptr<IpsecResponder> responder;
  if (options.ipsec_responder) {
    responder = IpsecResponder::Start(*options.ipsec_responder, emulator->config().tunnel, options.address, error);
    if (!responder) return Fail("--ipsec-responder: " + error);
    emulator->SetTunnelListener(responder.get());
    log.Write("IPsec responder: charon in " + options.ipsec_responder->string());
  }

  const sigset_t signals = BlockControlSignals();
  Silences silences;
  std::vector<Listener> listeners;
  if (!BindListeners(options, certificates, *emulator, log, silences, listeners, error)) return Fail(error);
  for (Listener& listener : listeners) {
    listener.thread = std::thread([server = listener.server.get()] { server->listen_after_bind(); });
  }
  // A server stopped before its loop runs would start it afterwards and never end: the
  // emulator says it listens, and so may be stopped, only once every loop runs.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (const Listener& listener : listeners) {
    while (!listener.server->is_running() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const std::string ready = ReadyLine(options, listeners);
  log.Write("listening: " + ready);
  if (options.ready_file && !WriteReadyFile(*options.ready_file, ready)) log.Write("cannot write the ready file");

  WaitForStop(signals, options, *emulator, log);
  log.Write("stopping");
  silences.EndAll();
  for (Listener& listener : listeners) listener.server->stop();
  for (Listener& listener : listeners) listener.thread.join();
  emulator->SetTunnelListener(nullptr);
  responder.reset();  // the clients' connections and secrets go, then charon
  return 0;
}
