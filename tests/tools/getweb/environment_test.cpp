// Settings in getweb's environment that would send the router's credentials elsewhere
// or write the keys of its TLS sessions to disk: getweb takes no notice of them.
#include <filesystem>

#include "getweb_fixture.h"
#include "raw_server.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "test_server.h"

namespace getweb_test {

namespace {

// Both spellings are set because HTTP libraries differ in which of them they read.
constexpr const char* kProxyVariables[] = {"http_proxy", "https_proxy", "HTTP_PROXY",
                                           "HTTPS_PROXY", "ALL_PROXY",   "all_proxy"};
constexpr const char* kBody = "status=0&version=2&challenge=abc\n";

// Every proxy variable set to `url`, and no exceptions to them.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::string& url) {
    for (const char* name : kProxyVariables) settings_.push_back(std::make_unique<test_support::ScopedEnv>(name, url));
    // An exception for local addresses inherited from the machine running the tests would make
    // getweb go direct anyway, and the test would pass without proving anything.
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
      settings_.push_back(std::make_unique<test_support::ScopedEnv>(name, ""));
    }
  }

 private:
  // The settings last as long as this object, so it has to stay alive until the program has
  // finished.
  std::vector<std::unique_ptr<test_support::ScopedEnv>> settings_;
};

TEST_F(GetwebTest, GoesToTheRouterDirectlyWhateverProxyTheEnvironmentNames) {
  for (const std::string scheme : {"http", "https"}) {
    SCOPED_TRACE(scheme);
    const test_support::TestCertificates certificates;
    std::unique_ptr<TestServer> server =
        scheme == "https" ? std::make_unique<TestServer>(certificates) : std::make_unique<TestServer>();
    server->SetReply(200, kBody);
    const ProgramCopy copy(TrustFile::kServerAuthority, certificates);
    SilentListener proxy;
    const ProxyEnvironment environment(proxy.url());

    // One try and a short time-out: a run that did go to the silent proxy would fail soon instead
    // of hanging.
    const Finished run = RunProgram(copy.program(), ClientArguments(1, 3, StartUrl(scheme, server->authority())));

    // Failure to reach the proxy is not enough, so the checks below also require that the request
    // arrived at the server exactly once and the reply was saved.
    EXPECT_EQ(proxy.Connections(), 0) << "the request, with the credentials, went to the proxy";
    EXPECT_EQ(run.exit_code, 0) << Log();
    EXPECT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(Reply(), kBody);
  }
}

TEST_F(GetwebTest, WritesNoTlsKeysWhereSslKeyLogFileAsks) {
  const test_support::TestCertificates certificates;
  TestServer server(certificates);
  server.SetReply(200, kBody);
  const ProgramCopy copy(TrustFile::kServerAuthority, certificates);
  // The key log is named in a directory of its own, away from the files getweb writes for its
  // work.
  const test_support::TempDir elsewhere;
  const std::filesystem::path key_log = elsewhere.path() / "keys.log";
  const test_support::ScopedEnv setting("SSLKEYLOGFILE", key_log.string());

  const Finished run = RunProgram(copy.program(), ClientArguments(1, 10, StartUrl("https", server.authority())));

  // The TLS exchange has to succeed first: had there been no session, the missing key log would
  // prove nothing.
  EXPECT_EQ(run.exit_code, 0) << Log();
  EXPECT_EQ(Reply(), kBody);
  EXPECT_FALSE(std::filesystem::exists(key_log)) << "the session keys were written out";
}

}  // namespace

}  // namespace getweb_test
