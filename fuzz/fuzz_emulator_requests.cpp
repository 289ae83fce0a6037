// Requests as the router emulator receives them from the network: one per line, a
// service digit, the target (path and query) and, after a tab, the Authorization
// header. Whatever arrives, every answer is a status code with a reply, and no log line
// shows the administrator's password or the preshared key unless the request's own
// text held it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vexakey/router_emulator/emulator.h"

namespace {

constexpr std::string_view kPassword = "Adm1nPass";
constexpr std::string_view kPsk = "TunnelPsk42";

vexakey::router_emulator::Config FuzzConfig() {
  vexakey::router_emulator::Config config;
  std::string error;
  vexakey::router_emulator::ParseConfig(
      "admin admin Adm1nPass\naccount alice Al1cePass\ngroup Sales\n"
      "key 0011223344556677 Xk3v9QpL2mN8rT5w Sales\npsk TunnelPsk42\n",
      config, error);
  vexakey::router_emulator::FinishConfig(config, "127.0.0.5", "127.0.0.6", "CERT");
  return config;
}

[[noreturn]] void Fail(const char* why, std::string_view line, const vexakey::router_emulator::Outcome& outcome) {
  std::fprintf(stderr, "%s\nrequest: %.*s\nstatus %d, reply: %s\nlog: %s\n", why, static_cast<int>(line.size()),
               line.data(), outcome.http_status, outcome.reply.c_str(), outcome.log_line.c_str());
  std::abort();
}

void SendLine(vexakey::router_emulator::Emulator& emulator, std::string_view line) {
  if (line.empty()) return;
  vexakey::router_emulator::Request request;
  request.service = line.front() == '1' ? vexakey::router_emulator::Service::kStateService
                                        : vexakey::router_emulator::Service::kKeyInterface;
  line.remove_prefix(1);
  const std::size_t tab = line.find('\t');
  const std::string_view target = line.substr(0, tab);
  if (tab != std::string_view::npos)
    request.login = vexakey::router_emulator::DecodeBasicAuthorization(line.substr(tab + 1));
  const std::size_t question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string_view::npos) request.query = target.substr(question + 1);
  const vexakey::router_emulator::Outcome outcome = emulator.Handle(request);
  const bool known_status = outcome.http_status == 200 || outcome.http_status == 401 || outcome.http_status == 404;
  if (!known_status || outcome.drop || outcome.reply.empty() || outcome.reply.back() != '\n') {
    Fail("an answer that is no reply", line, outcome);
  }
  // A secret may show only where the request itself carried it: in its target, or as
  // (part of) the user name it logged in with, which the log names.
  const std::string_view user = request.login ? std::string_view(request.login->user) : std::string_view();
  for (const std::string_view secret : {kPassword, kPsk}) {
    const bool sent = target.find(secret) != std::string_view::npos || user.find(secret) != std::string_view::npos;
    if (!sent && outcome.log_line.find(secret) != std::string::npos) {
      Fail("a secret in the log", line, outcome);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vexakey::router_emulator::Config config = FuzzConfig();
  vexakey::router_emulator::Emulator emulator(config);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    SendLine(emulator, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
