// A web server on 127.0.0.1 that answers one request with exactly the bytes it is
// given, for what a well-behaved server never sends: status lines with control
// characters, bodies far larger than a reply may be (streamed from one small buffer,
// never held whole), bodies that trickle in.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace getweb_test {

struct RawReply {
  std::string head;             // status line and header lines, each ending in CRLF
  bool announce_length = true;  // a Content-Length header; else the body ends with the connection
  std::string body;             // sent first
  std::uint64_t filler_bytes = 0;  // of 'x', after `body`
  std::size_t piece_bytes = 64 * 1024;
  std::chrono::milliseconds pause_between_pieces{0};
};

class RawServer {
 public:
  explicit RawServer(RawReply reply);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }
  // Body bytes the peer took before the connection ended (or so far).
  std::uint64_t BodyBytesSent() const { return body_sent_.load(); }
  bool answered() const { return answered_.load(); }

 private:
  void Serve();
  void Answer(int connection);

  RawReply reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> answered_{false};
  std::atomic<std::uint64_t> body_sent_{0};
  std::thread thread_;
};

// A port on 127.0.0.1 that accepts connections into its queue and never answers: a
// stand-in for a proxy, which tells how many connections came.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Connections that have arrived so far (each is taken off the queue once counted).
  int Connections();

 private:
  int fd_ = -1;
  int port_ = 0;
  int connections_ = 0;
};

}  // namespace getweb_test
