#include "http_front.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "vexakey/platform/clock.h"
#include "vexakey/router_emulator/padded_body.h"

namespace vexakey::router_emulator {

namespace {

constexpr std::size_t kBodyPiece = 64 * 1024;

// Several clients may share one emulator; the peer address tells their lines apart.
std::string PeerOf(const httplib::Request& request) {
  return request.remote_addr + ":" + std::to_string(request.remote_port);
}

Request ToEmulatorRequest(const httplib::Request& http, Service service) {
  Request request;
  request.service = service;
  request.path = http.path;
  const std::size_t question = http.target.find('?');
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

// The headers go out at once, then the body a byte at a time, each byte at its share
// of `total_ms`, so that the last one arrives when that time is up.
void TrickleBody(httplib::Response& response, std::string body, int total_ms, Silences& silences) {
  const auto text = std::make_shared<const std::string>(std::move(body));
  const auto begun = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  const auto provide = [text, begun, total_ms, &silences](std::size_t offset, std::size_t, httplib::DataSink& sink) {
    if (!*begun) *begun = std::chrono::steady_clock::now();
    const auto share = std::chrono::microseconds(std::int64_t{total_ms} * 1000 * static_cast<std::int64_t>(offset + 1) /
                                                 static_cast<std::int64_t>(text->size()));
    if (!silences.WaitUntil(**begun + share)) return false;
    return sink.write(text->data() + offset, 1);
  };
  response.set_content_provider(text->size(), "text/plain", provide);
}

// Piece by piece, so that a body of gigabytes never sits in memory.
void StreamPaddedBody(httplib::Response& response, std::string answer, std::uint64_t size) {
  const auto body = std::make_shared<const PaddedBody>(std::move(answer), size);
  auto provide = [body, piece = std::string()](std::size_t offset, std::size_t length,
                                               httplib::DataSink& sink) mutable {
    body->Read(offset, std::min(length, kBodyPiece), piece);
    return sink.write(piece.data(), piece.size());
  };
  response.set_content_provider(static_cast<std::size_t>(body->size()), "text/plain", std::move(provide));
}

// What the request this thread answers leaves for after its answer. cpp-httplib calls
// its logger on the same thread once the answer has been written.
thread_local std::function<void()> t_after_answer;

void RunAfterAnswer() {
  std::function<void()> task = std::move(t_after_answer);
  t_after_answer = nullptr;
  if (task) task();
}

}  // namespace

void Silences::Wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return ending_; });
}

bool Silences::WaitUntil(std::chrono::steady_clock::time_point until) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !wake_.wait_until(lock, until, [this] { return ending_; });
}

void Silences::EndAll() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
}

void ServeEmulator(httplib::Server& server, Service service, Emulator& emulator, LogSink& log, Silences& silences) {
  server.set_logger([](const httplib::Request&, const httplib::Response&) { RunAfterAnswer(); });
  server.Get(".*", [service, &emulator, &log, &silences](const httplib::Request& http, httplib::Response& response) {
    RunAfterAnswer();  // left by an earlier request whose answer never went out
    Outcome outcome = emulator.Handle(ToEmulatorRequest(http, service));
    t_after_answer = std::move(outcome.after_answer);
    log.Write(PeerOf(http) + " " + outcome.log_line);
    if (outcome.hang_ms > 0) silences.Wait(platform::ScaledMs(outcome.hang_ms));
    if (outcome.drop) {
      BreakOff(response);
      return;
    }
    response.status = outcome.http_status;
    if (outcome.http_status == 401) response.set_header("WWW-Authenticate", "Basic realm=\"router\"");
    if (outcome.slow_ms > 0 && !outcome.reply.empty()) {
      TrickleBody(response, outcome.reply, platform::ScaledMs(outcome.slow_ms), silences);
    } else if (outcome.body_size > outcome.reply.size()) {
      StreamPaddedBody(response, outcome.reply, outcome.body_size);
    } else {
      response.set_content(outcome.reply, "text/plain");
    }
  });
}

}  // namespace vexakey::router_emulator