/*
 * Connects an httplib server to the emulator: each GET is turned into an emulator request,
 * handled, logged with its peer, and then answered or broken off. A scripted silence blocks the
 * handler in Silences::Wait, which EndAll cuts short for every waiter at once.
 */
#include "http_front.h"

#include <chrono>

#include "platform/clock.h"

namespace router_emulator {

namespace {

// Several clients may share one emulator; the peer address tells their lines apart.
std::string PeerOf(const httplib::Request& request) {
  return request.remote_addr + ":" + std::to_string(request.remote_port);
}

Request ToEmulatorRequest(const httplib::Request& http, Service service) {
  Request request;
  request.service = service;
  request.path = http.path;
  const std::size_t question = http.target.find('?');
  // The path and query are views into the httplib request, so the result must not outlive it.
  if (question != std::string::npos) request.query = std::string_view(http.target).substr(question + 1);
  if (http.has_header("Authorization")) {
    request.login = DecodeBasicAuthorization(http.get_header_value("Authorization"));
  }
  return request;
}

// The headers go out, then the connection breaks off before the body: no reply for the
// client to save.
void BreakOff(httplib::Response& response) {
  response.set_content_provider(1, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

}  // namespace

void Silences::Wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate guards against spurious wake-ups and makes a Wait that begins after EndAll
  // return at once.
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return ending_; });
}

void Silences::EndAll() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
}

void ServeEmulator(httplib::Server& server, Service service, Emulator& emulator, LogSink& log, Silences& silences) {
  // The handler keeps references, so the emulator, log and silences must outlive the server's use
  // of it.
  server.Get(".*", [service, &emulator, &log, &silences](const httplib::Request& http, httplib::Response& response) {
    const Outcome outcome = emulator.Handle(ToEmulatorRequest(http, service));
    log.Write(PeerOf(http) + " " + outcome.log_line);
    if (outcome.hang_ms > 0) silences.Wait(platform::ScaledMs(outcome.hang_ms));
    // Tested after the wait, so an outcome with both set is silent first and then breaks off.
    if (outcome.drop) {
      BreakOff(response);
      return;
    }
    response.status = outcome.http_status;
    if (outcome.http_status == 401) response.set_header("WWW-Authenticate", "Basic realm=\"router\"");
    response.set_content(outcome.reply, "text/plain");
  });
}

}  // namespace router_emulator
