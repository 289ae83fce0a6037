// The real getweb against a local HTTPS server: the system store does not know the
// test authority, so only getweb-trust.pem beside the program makes the server
// acceptable, and the address in the certificate must match. Nothing turns the checks
// off: neither the environment setting nor the option that once did.
#include <filesystem>

#include "getweb_fixture.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "test_server.h"

namespace getweb_test {

namespace {

using test_support::CertificateNames;
using test_support::TestCertificates;

enum class Insecure { kNo, kByEnvironment, kByOption };

constexpr const char* kVerifyFailed = "ERROR: certificate verification failed: ";

TEST_F(GetwebTest, VerifiesTheServerCertificateAgainstTheTrustFileBesideIt) {
  const CertificateNames loopback;
  const CertificateNames other_address{{"127.0.0.2"}, {}};
  const struct {
    const char* name;
    CertificateNames server_names;
    TrustFile trust;
    Insecure insecure;
    int exit_code;
    const char* log_text;
  } cases[] = {
      {"authority nobody trusts", loopback, TrustFile::kNone, Insecure::kNo, 5, kVerifyFailed},
      {"authority in the trust file", loopback, TrustFile::kServerAuthority, Insecure::kNo, 0, kSavedLine},
      {"trust file of another authority", loopback, TrustFile::kOtherAuthority, Insecure::kNo, 5, kVerifyFailed},
      {"certificate for another address", other_address, TrustFile::kServerAuthority, Insecure::kNo, 5,
       kVerifyFailed},
      {"trust file without a certificate", loopback, TrustFile::kNoCertificate, Insecure::kNo, 5,
       "holds no certificate"},
      {"trust file that cannot be opened", loopback, TrustFile::kUnopenable, Insecure::kNo, 5,
       "cannot read the trust file"},
      {"old lab setting in the environment", loopback, TrustFile::kNone, Insecure::kByEnvironment, 5, kVerifyFailed},
      {"old lab setting and a wrong address", other_address, TrustFile::kServerAuthority, Insecure::kByEnvironment,
       5, kVerifyFailed},
      {"old lab option on the command line", loopback, TrustFile::kNone, Insecure::kByOption, 2,
       "unknown option --insecure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TestCertificates certificates(c.server_names);
    TestServer server(certificates);
    constexpr const char* kBody = "status=0&version=2&challenge=abc\n";
    server.SetReply(200, kBody);
    WriteFile(kReplyName, "status=0&version=2&challenge=from-an-earlier-run\n");
    const ProgramCopy copy(c.trust, certificates);
    const test_support::ScopedEnv insecure("VEXAKEY_GETWEB_INSECURE",
                                           c.insecure == Insecure::kByEnvironment ? "1" : "");
    std::vector<std::string> arguments = ClientArguments(1, 10, StartUrl("https", server.authority()));
    if (c.insecure == Insecure::kByOption) arguments.insert(arguments.begin(), "--insecure");

    const Finished run = RunProgram(copy.program(), arguments);

    const std::string log = Log();
    EXPECT_EQ(run.exit_code, c.exit_code) << log;
    EXPECT_NE(log.find(c.log_text), std::string::npos) << log;
    EXPECT_EQ(log.find(kSavedLine) != std::string::npos, c.exit_code == 0) << log;
    EXPECT_EQ(log.find("verification is off"), std::string::npos) << log;
    EXPECT_EQ(Reply(), c.exit_code == 0 ? std::optional<std::string>(kBody) : std::nullopt);
    EXPECT_EQ(server.Requests().empty(), c.exit_code != 0) << "no request may reach an unverified server";
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  }
}

// libcurl's message for a certificate that does not name the address quotes the names
// it does hold, which are whatever its maker chose: the log gives getweb's own text.
TEST_F(GetwebTest, DoesNotQuoteTheNamesOfACertificateItRefuses) {
  const std::string forged = std::string(kSavedLine) + " YWRtaW46UzNjcmV0LVB3IQ==";  // base64("admin:S3cret-Pw!")
  const TestCertificates certificates(CertificateNames{{}, {}, forged});
  TestServer server(certificates);
  server.SetReply(200, "status=0\n");
  const ProgramCopy copy(TrustFile::kServerAuthority, certificates);

  const Finished run = RunProgram(copy.program(), ClientArguments(1, 10, StartUrl("https", server.authority())));

  const std::string log = Log();
  EXPECT_EQ(run.exit_code, 5) << log;
  EXPECT_NE(log.find(std::string(kVerifyFailed) + "the certificate does not name the address asked for"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("' saved"), std::string::npos) << log;
  EXPECT_EQ(log.find("YWRtaW46"), std::string::npos) << log;
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace

}  // namespace getweb_test
