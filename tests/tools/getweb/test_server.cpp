#include "test_server.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace getweb_test {

namespace {

// A held answer is given up after this, so a test that forgets to release cannot hang.
constexpr auto kLongestHold = std::chrono::seconds(30);

std::string DecodeBase64(const std::string& text) {
  std::unique_ptr<EVP_ENCODE_CTX, void (*)(EVP_ENCODE_CTX*)> context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
  std::string out(text.size(), '\0');
  int length = 0;
  int tail = 0;
  EVP_DecodeInit(context.get());
  if (EVP_DecodeUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())) < 0 ||
      EVP_DecodeFinal(context.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &tail) != 1) {
    return {};
  }
  out.resize(static_cast<std::size_t>(length + tail));
  return out;
}

RecordedRequest Record(const httplib::Request& request) {
  RecordedRequest recorded;
  recorded.target = request.target;
  const std::string authorization = request.get_header_value("Authorization");
  constexpr std::string_view kBasic = "Basic ";
  if (authorization.starts_with(kBasic)) {
    const std::string credentials = DecodeBase64(authorization.substr(kBasic.size()));
    const std::size_t colon = credentials.find(':');
    recorded.has_basic_auth = colon != std::string::npos;
    recorded.user = credentials.substr(0, colon);
    if (recorded.has_basic_auth) recorded.password = credentials.substr(colon + 1);
  }
  return recorded;
}

}  // namespace

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) { Start(); }

TestServer::TestServer(const test_support::TestCertificates& certificates)
    : server_(std::make_unique<httplib::SSLServer>(certificates.certificate_file().c_str(),
                                                   certificates.key_file().c_str())) {
  if (!server_->is_valid()) throw std::runtime_error("test server: certificate or key not usable");
  Start();
}

TestServer::~TestServer() {
  Release();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void TestServer::Start() {
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Serve(request, response);
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: cannot bind to 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void TestServer::Serve(const httplib::Request& request, httplib::Response& response) {
  std::unique_lock lock(mutex_);
  requests_.push_back(Record(request));
  changed_.notify_all();
  changed_.wait_for(lock, kLongestHold, [this] { return !holding_; });
  response.status = status_;
  response.set_content(body_, "text/plain");
}

void TestServer::SetReply(int status, std::string body) {
  const std::lock_guard lock(mutex_);
  status_ = status;
  body_ = std::move(body);
}

void TestServer::Hold() {
  const std::lock_guard lock(mutex_);
  holding_ = true;
}

void TestServer::Release() {
  const std::lock_guard lock(mutex_);
  holding_ = false;
  changed_.notify_all();
}

std::vector<RecordedRequest> TestServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

bool TestServer::WaitForRequests(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kLongestHold, [&] { return requests_.size() >= count; });
}

}  // namespace getweb_test
