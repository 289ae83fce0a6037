// The built router-emulator over real sockets: HTTPS with its own CA on both key
// ports, plain HTTP for the state service, basic logins, and the script file read
// again on SIGHUP.
#include <httplib.h>

#include <gtest/gtest.h>

#include "emulator_test_support.h"
#include "router_emulator_process.h"
#include "temp_dir.h"

namespace router_emulator::testing {
namespace {

const std::string kConfig = std::string("admin ") + kAdminUser + " " + kAdminPassword + "\n" + "group Sales\n" +
                            "key " + kSerial + " " + kAccessCode + " Sales\n" + "psk " + kPsk + "\n";

class EmulatorProcessTest : public ::testing::Test {
 protected:
  void Start(const std::string& script = "") {
    test_support::RouterEmulatorSetup setup;
    setup.config = kConfig;
    setup.script = script;
    router_ = std::make_unique<test_support::RouterEmulatorProcess>(dir_.path(), setup);
    ASSERT_TRUE(router_->Listening()) << router_->LogText();
  }

  httplib::Result Https(int port, const std::string& path_and_query, const std::string& password = kAdminPassword,
                        bool trust = true) {
    httplib::SSLClient client(router_->address(), port);
    if (trust) client.set_ca_cert_path(router_->TrustFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_basic_auth(kAdminUser, password.c_str());
    return client.Get(path_and_query.c_str());
  }

  httplib::Result Http(const std::string& path_and_query) {
    httplib::Client client(router_->address(), router_->http_port());
    client.set_basic_auth(kAdminUser, kAdminPassword);
    return client.Get(path_and_query.c_str());
  }

  std::string StartReply(int port) {
    const auto result = Https(port, StartQuery());
    return result ? result->body : "no reply: " + httplib::to_string(result.error());
  }

  test_support::TempDir dir_;
  std::unique_ptr<test_support::RouterEmulatorProcess> router_;
};

constexpr char kGetConnStat[] = "/usbConnectionInfo.htm?version=2&grpname=Sales&usbsn=0011223344556677&cmd=getconnstat";

TEST_F(EmulatorProcessTest, BothKeyPortsAnswerOverHttpsWithTheEmulatorsCa) {
  Start();
  ASSERT_EQ(router_->https_ports().size(), 2u);
  for (int port : router_->https_ports()) {
    SCOPED_TRACE(port);
    EXPECT_TRUE(StartReply(port).starts_with("status=0&version=2&challenge=")) << StartReply(port);
  }
  const auto untrusted = Https(router_->https_ports()[0], StartQuery(), kAdminPassword, false);
  EXPECT_FALSE(untrusted);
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
  EXPECT_EQ(FieldOf(response->body, "lanip"), router_->address());
  EXPECT_EQ(FieldOf(response->body, "psk"), kPsk);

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
  Start("start:1 drop\nstart:2 hang 600\n");
  const int port = router_->https_ports()[0];
  EXPECT_FALSE(Https(port, StartQuery()));
  EXPECT_FALSE(Https(port, StartQuery()));
  EXPECT_TRUE(StartReply(port).starts_with("status=0&")) << router_->LogText();
  EXPECT_NE(router_->LogText().find("start#2 usbsn=0011223344556677 grpname=Sales user=admin -> no answer, silent for "
                                    "600000 ms (script: start:2 hang 600)"),
            std::string::npos)
      << router_->LogText();
}

TEST_F(EmulatorProcessTest, ScriptIsReadAgainOnSigHup) {
  Start("start status -7\n");
  const int port = router_->https_ports()[0];
  EXPECT_EQ(FieldOf(StartReply(port), "status"), "-7");
  ASSERT_TRUE(router_->ReloadScript("start:2 status -9\n"));
  EXPECT_EQ(FieldOf(StartReply(port), "status"), "0");
  EXPECT_EQ(FieldOf(StartReply(port), "status"), "-9");
}

}  // namespace
}  // namespace router_emulator::testing
