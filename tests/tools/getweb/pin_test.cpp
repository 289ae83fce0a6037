// getweb pinned to the router's certificate (VEXAKEY_ROUTER_CERT, base64 DER on one
// line) against the router emulator: the pinned certificate is taken with or without its
// CA in getweb-trust.pem, any other is refused even when its chain verifies, and a value
// that is no certificate ends the run before anything is fetched. Unset or empty, the
// checks are those of tls_test.cpp.
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "getweb_fixture.h"
#include "router_emulator_process.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "vexakey/base/getweb_protocol.h"
#include "vexakey/base/router_certificate.h"

namespace getweb_test {

namespace {

using test_support::CertificateLine;

constexpr const char* kVerifyFailed = "ERROR: certificate verification failed: ";
constexpr const char* kNotThePinned = "the server's certificate is not the one pinned by VEXAKEY_ROUTER_CERT";
constexpr const char* kNotACertificate = "VEXAKEY_ROUTER_CERT is not a certificate";

constexpr const char* kRouterConfig =
    "admin admin S3cret-Pw!\n"
    "group Sales\n"
    "key 0011223344556677 Xk3v9QpL2mN8rT5w Sales\n";

std::string StartUrlFor(const std::string& host, int port) {
  return "https://admin:" + std::string(kPassword) + "@" + host + ":" + std::to_string(port) +
         "/usbStartConnection.htm?version=2&grpname=Sales&usbsn=0011223344556677&os=other";
}

// The text cut into lines of 64 characters, as PEM files and `base64` write it.
std::string WithLineBreaks(const std::string& text) {
  std::string broken;
  for (std::size_t at = 0; at < text.size(); at += 64) broken += text.substr(at, 64) + "\n";
  return broken;
}

class PinTest : public GetwebTest {
 protected:
  // The emulator on `address` (empty: a random loopback address) with ports the system
  // picks.
  void StartRouter(const std::string& address = "") {
    test_support::RouterEmulatorSetup setup;
    setup.config = kRouterConfig;
    setup.address = address;
    router_ = std::make_unique<test_support::RouterEmulatorProcess>(router_dir_.path(), setup);
    ASSERT_TRUE(router_->Listening()) << router_->LogText();
  }

  // getweb in a directory of its own, with the emulator's CA beside it when asked.
  std::filesystem::path Program(bool trust_router_ca) {
    const std::filesystem::path dir = programs_.path() / std::to_string(++copies_);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(BuiltProgram(), dir / "getweb");
    if (trust_router_ca) router_->TrustFromGetwebIn(dir);
    return dir / "getweb";
  }

  // How many start requests reached the emulator.
  int Starts() const {
    std::istringstream log(router_->LogText());
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(" start#") != std::string::npos ? 1 : 0;
    return count;
  }

  const test_support::RouterEmulatorProcess& router() const { return *router_; }

 private:
  test_support::TempDir router_dir_;
  test_support::TempDir programs_;
  int copies_ = 0;
  std::unique_ptr<test_support::RouterEmulatorProcess> router_;
};

TEST_F(PinTest, AcceptsThePinnedCertificateAndNoOther) {
  StartRouter();
  const std::string own = CertificateLine(router().ServerCertificateFile());
  // Signed by the CA that getweb-trust.pem holds, for the very address: only the pin
  // tells it from the router's own.
  const std::string sibling = test_support::IssuedCertificateLine(router().CaCertificateFile(), router().CaKeyFile(),
                                                                  {{router().address()}, {}});
  const std::string authority = CertificateLine(router().CaCertificateFile());
  ASSERT_TRUE(vexakey::base::DecodeCertificateText(own)) << own;
  const struct {
    const char* name;
    std::optional<std::string> pin;  // nothing: unset
    bool trust_router_ca;
    int exit_code;
    const char* log_text;
  } cases[] = {
      {"unset, CA in the trust file", std::nullopt, true, 0, kSavedLine},
      {"empty, CA in the trust file", "", true, 0, kSavedLine},
      {"unset, no trust file", std::nullopt, false, 5, kVerifyFailed},
      {"empty, no trust file", "", false, 5, kVerifyFailed},
      {"the router's certificate, CA in the trust file", own, true, 0, kSavedLine},
      {"the router's certificate, no trust file", own, false, 0, kSavedLine},
      {"another certificate of the trusted CA", sibling, true, 5, kNotThePinned},
      {"the trusted CA's own certificate", authority, true, 5, kNotThePinned},
      {"an unrelated certificate", test_support::SampleCertificateLine(), true, 5, kNotThePinned},
      {"not a certificate", "MIIBcert", true, 5, kNotACertificate},
      {"the certificate with PEM markers", "-----BEGIN CERTIFICATE-----" + own + "-----END CERTIFICATE-----", true,
       5, kNotACertificate},
      {"the certificate in lines of 64", WithLineBreaks(own), true, 5, kNotACertificate},
      {"the certificate and more", own + "AAAA", true, 5, kNotACertificate},
      {"the certificate cut short", own.substr(0, own.size() - 8), true, 5, kNotACertificate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<test_support::ScopedEnv> pin =
        c.pin ? std::make_unique<test_support::ScopedEnv>(vexakey::base::kRouterCertificateVariable, *c.pin)
              : std::make_unique<test_support::ScopedEnv>(vexakey::base::kRouterCertificateVariable, std::nullopt);
    WriteFile(kReplyName, "status=0&version=2&challenge=from-an-earlier-run\n");
    const int starts_before = Starts();

    const Finished run = RunProgram(
        Program(c.trust_router_ca),
        ClientArguments(1, 10, StartUrlFor(router().address(), router().https_ports().front())));

    const std::string log = Log();
    EXPECT_EQ(run.exit_code, c.exit_code) << log;
    EXPECT_NE(log.find(c.log_text), std::string::npos) << log;
    EXPECT_EQ(Reply().has_value(), c.exit_code == 0) << log;
    if (c.exit_code == 0) {
      EXPECT_NE(Reply()->find("challenge="), std::string::npos) << *Reply();
    }
    EXPECT_EQ(Starts() - starts_before, c.exit_code == 0 ? 1 : 0) << "no request may reach a refused server";
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  }
}

// The router is reached by its address, and a router behind address translation by one
// its certificate does not name: the pin stands in for the name as for the chain.
TEST_F(PinTest, ThePinStandsInForTheHostName) {
  StartRouter("127.0.0.1");  // its certificate names 127.0.0.1, not "localhost"
  const std::string own = CertificateLine(router().ServerCertificateFile());
  const std::string url = StartUrlFor("localhost", router().https_ports().front());
  {
    const test_support::ScopedEnv unset(vexakey::base::kRouterCertificateVariable, std::nullopt);
    const Finished run = RunProgram(Program(true), ClientArguments(1, 10, url));
    EXPECT_EQ(run.exit_code, 5) << Log();
    EXPECT_NE(Log().find(kVerifyFailed), std::string::npos) << Log();
  }
  const test_support::ScopedEnv pin(vexakey::base::kRouterCertificateVariable, own);
  const Finished run = RunProgram(Program(true), ClientArguments(1, 10, url));
  EXPECT_EQ(run.exit_code, 0) << Log();
  EXPECT_NE(Log().find(kSavedLine), std::string::npos) << Log();
}

// The state query and the echo go through the tunnel as plain http: no certificate to
// compare, but a value that is no certificate still ends the run.
TEST_F(PinTest, PlainHttpIsFetchedPinnedButNotWithABrokenPin) {
  StartRouter();
  const std::string url = "http://admin:" + std::string(kPassword) + "@" + router().address() + ":" +
                          std::to_string(router().http_port()) +
                          "/usbConnectionInfo.htm?version=2&grpname=Sales&usbsn=0011223344556677&cmd=echo";
  {
    const test_support::ScopedEnv pin(vexakey::base::kRouterCertificateVariable,
                                      CertificateLine(router().ServerCertificateFile()));
    const Finished run = RunProgram(Program(false), ClientArguments(1, 10, url));
    EXPECT_EQ(run.exit_code, 0) << Log();
    EXPECT_NE(Log().find(kSavedLine), std::string::npos) << Log();
  }
  const test_support::ScopedEnv broken(vexakey::base::kRouterCertificateVariable, "MIIBcert");
  const Finished run = RunProgram(Program(false), ClientArguments(1, 10, url));
  EXPECT_EQ(run.exit_code, 5) << Log();
  EXPECT_NE(Log().find(kNotACertificate), std::string::npos) << Log();
  EXPECT_FALSE(Reply().has_value());
}

}  // namespace

}  // namespace getweb_test
