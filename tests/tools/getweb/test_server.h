// A small web server on 127.0.0.1 (an ephemeral port) for running the real getweb
// against: it answers every GET with one scripted reply, records what it was asked,
// and can hold its answers back to make getweb wait.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_certificates.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace getweb_test {

struct RecordedRequest {
  std::string target;  // path and query as sent
  bool has_basic_auth = false;
  std::string user;
  std::string password;
};

class TestServer {
 public:
  // Plain HTTP.
  TestServer();
  // HTTPS with the server certificate of `certificates`.
  explicit TestServer(const test_support::TestCertificates& certificates);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }

  void SetReply(int status, std::string body);
  // Requests are answered only once Release() is called (or the server goes away).
  void Hold();
  void Release();

  std::vector<RecordedRequest> Requests() const;
  // Waits (up to 30 s) until `count` requests have arrived; false if they did not.
  bool WaitForRequests(std::size_t count) const;

 private:
  void Start();
  void Serve(const httplib::Request& request, httplib::Response& response);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int status_ = 200;
  std::string body_;
  bool holding_ = false;
  std::vector<RecordedRequest> requests_;
};

}  // namespace getweb_test
