// The built router-emulator over real sockets: HTTPS with its own CA on both key
// ports, plain HTTP for the state service, basic logins, and the script file read
// again on SIGHUP.
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "emulator_test_support.h"
#include "router_emulator_process.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "vexakey/base/router_certificate.h"

namespace vexakey::router_emulator::testing {
namespace {

// Runs the built emulator as a separate process and talks to it through httplib clients, over
// HTTPS on the key ports and over plain HTTP for the state service. Start must come first in a
// test, because the request helpers take the address, ports and trust file from router_. Https and
// Http fetch a whole reply, while Receive notes when each piece arrives, for the slow and huge
// bodies. Tests of timed rules set the time scale before Start, as a process takes its environment
// when it is launched. What the client cannot see is checked in the process's log.
const std::string kConfig = std::string("admin ") + kAdminUser + " " + kAdminPassword + "\n" + "group Sales\n" +
                            "key " + kSerial + " " + kAccessCode + " Sales\n" + "psk " + kPsk + "\n";

// What a body looked like on the wire: when the headers came and when each piece did.
struct Arrival {
  int status = 0;
  std::string content_length;
  std::chrono::steady_clock::time_point headers;
  // One entry for each call of the content receiver; neighbouring bytes may reach it together, so
  // this is not a count of what the server sent separately.
  std::vector<std::chrono::steady_clock::time_point> pieces;
  std::uint64_t bytes = 0;
  std::string first_line;  // up to and with the first line feed
  std::string rest_pattern_error;  // what broke the filler's pattern after the first line, if anything

  // Runs to the last piece, not to the end of the request. At least one piece must have arrived,
  // as back() on an empty vector is undefined.
  std::chrono::milliseconds BodyTime() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(pieces.back() - headers);
  }
};

class EmulatorProcessTest : public ::testing::Test {
 protected:
  void Start(const std::string& script = "", const std::string& config = kConfig, const std::string& address = "") {
    test_support::RouterEmulatorSetup setup;
    setup.config = config;
    setup.script = script;
    setup.address = address;
    // The new process is built before the assignment destroys the old one, so a test that restarts
    // on the same address has to reset router_ first.
    router_ = std::make_unique<test_support::RouterEmulatorProcess>(dir_.path(), setup);
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(router_->Listening()) << router_->LogText();
  }

  httplib::Result Https(int port, const std::string& path_and_query, const std::string& password = kAdminPassword,
                        bool trust = true) {
    httplib::SSLClient client(router_->address(), port);
    // Without the emulator's CA the verification switched on below has nothing to accept the
    // certificate with, which is how a test provokes a refused handshake.
    if (trust) client.set_ca_cert_path(router_->TrustFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_basic_auth(kAdminUser, password.c_str());
    // The result is false only when no HTTP reply came back; a 401 or 500 is still a true result
    // with its status.
    return client.Get(path_and_query.c_str());
  }

  httplib::Result Http(const std::string& path_and_query) {
    httplib::Client client(router_->address(), router_->http_port());
    client.set_basic_auth(kAdminUser, kAdminPassword);
    return client.Get(path_and_query.c_str());
  }

  // Receives the body piece by piece, keeping only its first line and checking the rest
  // against the filler's lines, so that a body of any size passes through.
  template <typename Client>
  std::optional<Arrival> Receive(Client& client, const std::string& path_and_query) {
    Arrival arrival;
    // Counts the bytes after the first line feed. It lives outside the receiver because pieces may
    // end in the middle of a filler line.
    std::uint64_t filler_at = 0;
    const auto result = client.Get(
        path_and_query.c_str(),
        [&arrival](const httplib::Response& response) {
          // This handler runs once the headers are in and before any of the body, so the time is
          // the starting point for BodyTime.
          arrival.headers = std::chrono::steady_clock::now();
          arrival.status = response.status;
          arrival.content_length = response.get_header_value("Content-Length");
          // Returning false here or in the receiver below would cancel the transfer.
          return true;
        },
        [&](const char* data, std::size_t length) {
          arrival.pieces.push_back(std::chrono::steady_clock::now());
          arrival.bytes += length;
          for (std::size_t i = 0; i < length; ++i) {
            // The test for empty comes first because back() needs a character.
            if (arrival.first_line.empty() || arrival.first_line.back() != '\n') {
              arrival.first_line += data[i];
              continue;
            }
            // A filler line is 63 times x and a line feed: positions 0 to 62 must be x, position
            // 63 a line feed, and so again at 127.
            const char expected = filler_at++ % 64 == 63 ? '\n' : 'x';
            if (data[i] != expected && arrival.rest_pattern_error.empty()) {
              // bytes already includes this piece, so its length is taken off again: with 100
              // bytes before and a piece of 50, i = 3 gives byte 103 of the body. Only the first
              // mismatch is kept.
              arrival.rest_pattern_error = "byte " + std::to_string(arrival.bytes - length + i) + " is not filler";
            }
          }
          return true;
        });
    if (!result) return std::nullopt;
    return arrival;
  }

  std::optional<Arrival> ReceiveHttps(int port, const std::string& path_and_query) {
    httplib::SSLClient client(router_->address(), port);
    client.set_ca_cert_path(router_->TrustFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_basic_auth(kAdminUser, kAdminPassword);
    return Receive(client, path_and_query);
  }

  std::optional<Arrival> ReceiveHttp(const std::string& path_and_query) {
    httplib::Client client(router_->address(), router_->http_port());
    client.set_basic_auth(kAdminUser, kAdminPassword);
    return Receive(client, path_and_query);
  }

  // A transport failure becomes text instead of a failed assertion, so the caller's comparison
  // fails and shows the reason. Each call is a start of its own and counts as an occurrence for
  // the script.
  std::string StartReply(int port) {
    const auto result = Https(port, StartQuery());
    return result ? result->body : "no reply: " + httplib::to_string(result.error());
  }

  // Declared before router_, so it is destroyed after it: the process is gone before its
  // directory.
  test_support::TempDir dir_;
  std::unique_ptr<test_support::RouterEmulatorProcess> router_;
};

constexpr char kGetConnStat[] = "/usbConnectionInfo.htm?version=2&grpname=Sales&usbsn=0011223344556677&cmd=getconnstat";

TEST_F(EmulatorProcessTest, BothKeyPortsAnswerOverHttpsWithTheEmulatorsCa) {
  Start();
  ASSERT_EQ(router_->https_ports().size(), 2u);
  for (int port : router_->https_ports()) {
    SCOPED_TRACE(port);
    // The call in the message is evaluated only if the check fails, and is then a second request
    // with another challenge.
    EXPECT_TRUE(StartReply(port).starts_with("status=0&version=2&challenge=")) << StartReply(port);
  }
  const auto untrusted = Https(router_->https_ports()[0], StartQuery(), kAdminPassword, false);
  EXPECT_FALSE(untrusted);
  // The error must be the certificate check; a refused connection would also give a false result.
  EXPECT_EQ(untrusted.error(), httplib::Error::SSLServerVerification);
}

TEST_F(EmulatorProcessTest, WrongPasswordIsUnauthorized) {
  Start();
  const auto result = Https(router_->https_ports()[0], StartQuery(), "Wrong");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 401);
  EXPECT_EQ(result->get_header_value("WWW-Authenticate"), "Basic realm=\"router\"");
}

TEST_F(EmulatorProcessTest, StateServiceOverHttpFollowsTheConnection) {
  Start();
  auto state = Http(kGetConnStat);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->body, "status=-18&message=No connection for this key.\r\n");

  const int port = router_->https_ports()[1];
  const std::string challenge = FieldOf(StartReply(port), "challenge");
  const auto response = Https(port, ResponseQuery(IndependentAnswer(kAccessCode, challenge)));
  ASSERT_TRUE(response);
  // kConfig sets no lanip, so the reply falls back to the address the emulator listens on.
  EXPECT_EQ(FieldOf(response->body, "lanip"), router_->address());
  EXPECT_EQ(FieldOf(response->body, "psk"), kPsk);

  // The login went over HTTPS and the question comes over HTTP, so both services must share one
  // record of connections.
  state = Http(kGetConnStat);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->body, "status=0\r\n");
  EXPECT_EQ(Https(port, kGetConnStat)->status, 404);  // not on the WAN side

  const std::string log = router_->LogText();
  EXPECT_EQ(log.find(kAdminPassword), std::string::npos) << log;
  EXPECT_EQ(log.find(kPsk), std::string::npos) << log;
  EXPECT_NE(log.find("response#1 usbsn=0011223344556677 grpname=Sales user=admin hostip=192.168.0.10 -> status=0"),
            std::string::npos)
      << log;
}

TEST_F(EmulatorProcessTest, DroppedAndSilentRequestsGetNoReply) {
  test_support::ScopedEnv fast("VEXAKEY_TIME_SCALE", "0.001");  // a 600 s silence lasts 0.6 s
  // Occurrences are counted from 1: the first start is dropped, the second kept silent, and the
  // third matches no rule and is answered as usual.
  Start("start:1 drop\nstart:2 hang 600\n");
  const int port = router_->https_ports()[0];
  EXPECT_FALSE(Https(port, StartQuery()));
  EXPECT_FALSE(Https(port, StartQuery()));
  EXPECT_TRUE(StartReply(port).starts_with("status=0&")) << router_->LogText();
  // The log states the time as the script gave it, 600 s as 600000 ms, not the scaled time really
  // waited.
  EXPECT_NE(router_->LogText().find("start#2 usbsn=0011223344556677 grpname=Sales user=admin -> no answer, silent for "
                                    "600000 ms (script: start:2 hang 600)"),
            std::string::npos)
      << router_->LogText();
}

TEST_F(EmulatorProcessTest, HttpStatusRuleAnswersWithThatStatus) {
  Start("start:1 http 500\ngetconnstat http 503\n");
  const int port = router_->https_ports()[0];
  const auto refused = Https(port, StartQuery());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 500);
  EXPECT_EQ(refused->body, "HTTP 500\n");
  EXPECT_TRUE(StartReply(port).starts_with("status=0&")) << router_->LogText();  // :1 only
  const auto state = Http(kGetConnStat);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 503);
  EXPECT_NE(router_->LogText().find("start#1 usbsn=0011223344556677 grpname=Sales user=admin -> HTTP 500 "
                                    "(script: start:1 http 500)"),
            std::string::npos)
      << router_->LogText();
}

// The headers come at once, the body a byte at a time until the scaled time is up.
TEST_F(EmulatorProcessTest, SlowRuleTricklesTheUsualAnswer) {
  test_support::ScopedEnv fast("VEXAKEY_TIME_SCALE", "0.01");  // 150 s become 1.5 s
  Start("echo slow 150\nstart slow 150\n");
  const auto arrival = ReceiveHttp("/usbConnectionInfo.htm?version=2&grpname=Sales&usbsn=0011223344556677&cmd=echo");
  ASSERT_TRUE(arrival) << router_->LogText();
  const std::string usual = "status=-18&message=No connection for this key.\r\n";
  EXPECT_EQ(arrival->status, 200);
  EXPECT_EQ(arrival->first_line, usual);
  // The length announced is that of the finished answer, although the body leaves a byte at a
  // time.
  EXPECT_EQ(arrival->content_length, std::to_string(usual.size()));
  // The answer has 48 bytes, so more than 24 pieces must arrive. Half is demanded, not all,
  // because a read may pick up several bytes at once.
  EXPECT_GT(arrival->pieces.size(), usual.size() / 2) << "sent in few pieces";
  // Each byte waits for its share of the time, measured from the headers' departure.
  EXPECT_GE(arrival->BodyTime(), std::chrono::milliseconds(1300));

  const auto start = ReceiveHttps(router_->https_ports()[0], StartQuery());
  ASSERT_TRUE(start) << router_->LogText();
  EXPECT_TRUE(start->first_line.starts_with("status=0&version=2&challenge=")) << start->first_line;
  // The scaled time is 1500 ms. The bound is lower because the client's clock starts when the
  // headers arrive, somewhat after they were sent.
  EXPECT_GE(start->BodyTime(), std::chrono::milliseconds(1300));
  EXPECT_NE(router_->LogText().find("-> status=0, body over 150000 ms (script: start slow 150)"), std::string::npos)
      << router_->LogText();
}

// The usual answer, then filler lines up to the size; the answer still works.
TEST_F(EmulatorProcessTest, HugeRulePadsTheUsualAnswer) {
  constexpr std::uint64_t kSize = 3'000'000;
  // Only the first start is padded; the response request further down gets its normal short
  // answer.
  Start("start:1 huge " + std::to_string(kSize) + "\n");
  const int port = router_->https_ports()[0];
  const auto arrival = ReceiveHttps(port, StartQuery());
  ASSERT_TRUE(arrival) << router_->LogText();
  EXPECT_EQ(arrival->status, 200);
  EXPECT_EQ(arrival->content_length, std::to_string(kSize));
  EXPECT_EQ(arrival->bytes, kSize);
  EXPECT_TRUE(arrival->first_line.starts_with("status=0&version=2&challenge=")) << arrival->first_line;
  // Empty means that all bytes after the first line followed the filler's pattern.
  EXPECT_EQ(arrival->rest_pattern_error, "");

  // The challenge is taken from the first line alone, and the padding must not have disturbed the
  // one the router remembers.
  const std::string challenge = FieldOf(arrival->first_line, "challenge");
  const auto response = Https(port, ResponseQuery(IndependentAnswer(kAccessCode, challenge)));
  ASSERT_TRUE(response);
  EXPECT_EQ(FieldOf(response->body, "status"), "0") << response->body;
}

// The README's example configuration runs the program as it stands.
TEST_F(EmulatorProcessTest, ReadmeExampleConfigurationServesItsKey) {
  const std::string example = ReadmeConfigExample();
  ASSERT_FALSE(example.empty());
  Start("", example);
  const int port = router_->https_ports()[0];
  const std::string challenge = FieldOf(StartReply(port), "challenge");
  const auto response = Https(port, ResponseQuery(IndependentAnswer(kAccessCode, challenge)));
  ASSERT_TRUE(response);
  // Here the example's own lanip is handed out, not the address the process listens on.
  EXPECT_EQ(response->body,
            "status=0&lanip=127.0.0.6&securesubnet=192.168.1.0/24&ike=3des-sha1-modp1024-28800"
            "&esp=3des-sha1-modp1024-3600&policy=1&psk=TunnelPsk42\r\n");
}

// A key is provisioned with the certificate the key ports present, for its client to
// pin: the DER form in base64 on one line, well within the 1499 characters of a key's
// profile. A restart keeps it; without its server.pem the CA issues another, which keys
// provisioned before no longer accept.
TEST_F(EmulatorProcessTest, ProvisioningHandsOutTheCertificateTheKeyPortsPresent) {
  const std::string query = "/usbPrivilege.htm?version=2&username=admin&password=" + std::string(kAdminPassword) +
                            "&cmd=loaduserconf&macbind=0&grpname=Sales&usbsn=" + kSerial + "&accountname=alice";
  auto handed_out = [&] {
    const auto conf = Https(router_->https_ports()[0], query);
    return conf ? FieldOf(conf->body, "QSERVER_CERT") : "no reply: " + httplib::to_string(conf.error());
  };
  Start();
  const std::string first = handed_out();
  EXPECT_TRUE(base::DecodeCertificateText(first)) << first;
  EXPECT_LT(first.size(), 1499u);
  for (int port : router_->https_ports()) {
    EXPECT_EQ(test_support::PresentedCertificateLine(router_->address(), port), first) << port;
  }

  const std::string address = router_->address();
  const std::filesystem::path server_pem = router_->ServerCertificateFile();
  router_.reset();
  Start("", kConfig, address);
  EXPECT_EQ(handed_out(), first);

  router_.reset();
  std::filesystem::remove(server_pem);
  Start("", kConfig, address);
  const std::string second = handed_out();  // the request itself checks the chain to the same CA
  EXPECT_TRUE(base::DecodeCertificateText(second)) << second;
  EXPECT_NE(second, first);
  EXPECT_EQ(test_support::PresentedCertificateLine(address, router_->https_ports()[0]), second);
}

TEST_F(EmulatorProcessTest, ScriptIsReadAgainOnSigHup) {
  Start("start status -7\n");
  const int port = router_->https_ports()[0];
  EXPECT_EQ(FieldOf(StartReply(port), "status"), "-7");
  ASSERT_TRUE(router_->ReloadScript("start:2 status -9\n"));
  // Counting starts again with the new script. Had the start before the reload still counted, this
  // one would be the second and get -9.
  EXPECT_EQ(FieldOf(StartReply(port), "status"), "0");
  EXPECT_EQ(FieldOf(StartReply(port), "status"), "-9");
}

}  // namespace
}  // namespace router_emulator::testing