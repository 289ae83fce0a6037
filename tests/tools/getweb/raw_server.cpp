/*
 * Gives tests a loopback server with a scripted reply, and a listener that never answers.
 * RawServer listens in its constructor, then a thread of its own takes one connection, reads the
 * request head and sends head, body and filler. The test thread shares only atomics with it while
 * it runs: stop_ goes in, answered_ and body_sent_ come out.
 */
#include "raw_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace getweb_test {

namespace {

// Also bounds how long an idle wait takes to notice stop_. With 600 polls a silent client is given
// up after about 30 seconds.
constexpr int kPollMs = 50;
// A request that never completes is given up after this many polls.
constexpr int kMostPollsForRequest = 600;

// A listening socket on 127.0.0.1 and an ephemeral port; returns the port.
int Listen(int fd) {
  // The port stays 0, so the system picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  return ntohs(address.sin_port);
}

bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  // Hang-ups and errors count as readable too; the recv or accept that follows then reports them.
  return ::poll(&entry, 1, kPollMs) > 0;
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone into an error instead of a SIGPIPE that would end the test program.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads up to the blank line that ends the request head.
bool ReadRequestHead(int fd, const std::atomic<bool>& stop) {
  std::string head;
  char buffer[4096];
  for (int polls = 0; polls < kMostPollsForRequest && !stop.load(); ++polls) {
    if (!Readable(fd)) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    head.append(buffer, static_cast<std::size_t>(got));
    // The whole head is searched, since the blank line may be split between two reads.
    if (head.find("\r\n\r\n") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

RawServer::RawServer(RawReply reply) : reply_(std::move(reply)), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
  // The port is set before the thread starts, and clients can connect as soon as the constructor
  // returns.
  port_ = Listen(listener_);
  thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
  stop_.store(true);
  // The listener is closed only after the join, so the thread never polls a closed descriptor.
  thread_.join();
  ::close(listener_);
}

void RawServer::Serve() {
  while (!stop_.load()) {
    if (!Readable(listener_)) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Answer(connection);
    ::close(connection);
    return;
  }
}

void RawServer::Answer(int connection) {
  if (!ReadRequestHead(connection, stop_)) return;
  std::string head = reply_.head;
  // A body of 10 bytes and a filler of 1000 announce 1010. Without a length, closing the
  // connection marks the end.
  const std::uint64_t length = reply_.body.size() + reply_.filler_bytes;
  head += reply_.announce_length ? "Content-Length: " + std::to_string(length) + "\r\n" : "Connection: close\r\n";
  head += "\r\n" + reply_.body;
  if (!SendAll(connection, head.data(), head.size())) return;
  answered_.store(true);
  body_sent_.fetch_add(reply_.body.size());
  // piece_bytes must be above zero when there is filler, or left would never shrink. A filler of
  // 2500 in pieces of 1000 goes out as 1000, 1000 and 500.
  const std::vector<char> piece(reply_.piece_bytes, 'x');
  std::uint64_t left = reply_.filler_bytes;
  while (left > 0 && !stop_.load()) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    if (!SendAll(connection, piece.data(), size)) return;
    // Counts bytes the system took for sending, which the client may not have read yet.
    body_sent_.fetch_add(size);
    left -= size;
    if (reply_.pause_between_pieces.count() > 0) std::this_thread::sleep_for(reply_.pause_between_pieces);
  }
}

// The system completes connections from the backlog without an accept, so a client connects and
// then hears nothing. Non-blocking mode lets Connections() return once the queue is empty.
SilentListener::SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) { port_ = Listen(fd_); }

SilentListener::~SilentListener() { ::close(fd_); }

// Empties the queue, closing what it accepts, and returns the total so far: two clients, then one
// more, give 2 and then 3.
int SilentListener::Connections() {
  for (int connection = ::accept(fd_, nullptr, nullptr); connection >= 0; connection = ::accept(fd_, nullptr, nullptr)) {
    ++connections_;
    ::close(connection);
  }
  return connections_;
}

}  // namespace getweb_test
