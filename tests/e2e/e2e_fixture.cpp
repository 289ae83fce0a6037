/*
 * Gives a test its own copy of the built programs, a running router emulator and a simulated key
 * that fits that router. SetUp's order matters: the router's trust goes into the copied tools
 * folder, and the key's profile takes the running router's address and certificate. Tests then
 * follow the client through its log, the emulator's log and WaitUntil.
 */
#include "e2e_fixture.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "setup_skip.h"
#include "test_certificates.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/platform/adapters.h"

namespace e2e {

bool HasNetwork() {
  return vexakey::host::CheckNetwork(vexakey::platform::SystemAdapterTable()) == vexakey::host::NetworkState::kReady;
}

EndToEndTest::EndToEndTest() = default;

void EndToEndTest::StartAutomatically(QProcess& client, const char* own_time_scale) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Replaces any value inherited from this process; with null the client keeps the inherited one.
  if (own_time_scale) env.insert("VEXAKEY_TIME_SCALE", own_time_scale);
  StartProgram(client, "VexaKey", AutomaticStartArguments(), env);
}

void EndToEndTest::StartProgram(QProcess& client, const std::string& program, const QStringList& arguments,
                                const QProcessEnvironment& environment) const {
  client.setProcessEnvironment(environment);
  client.setWorkingDirectory(QString::fromStdString(base.string()));
  client.start(QString::fromStdString((base / program).string()), arguments);
}

QStringList EndToEndTest::AutomaticStartArguments() {
  return {"-A", QString::fromStdString(std::string("-P:") + kUserPin)};
}

EndToEndTest::~EndToEndTest() = default;

void EndToEndTest::SetUp() {
  if (::geteuid() != 0) return test_support::SkipForMissingSetup("the router's ports 443, 10443 and 80 need root");
  std::filesystem::copy(VEXAKEY_DIST_DIR, base, std::filesystem::copy_options::recursive);
  StartRouter("");
  // A failed ASSERT in StartRouter returns only from StartRouter, so the failure must be looked
  // for here before `router` is used.
  if (HasFatalFailure() || !provision_key) return;
  tokens.CreateFactoryFresh("alice", 2, kSerial);
  tokens.Insert("alice", 0);
  // As provisioning there would: the key carries the certificate the router presents.
  const std::string failure = ProvisionKey(tokens.ReaderName(0), router->address(),
                                           test_support::CertificateLine(router->ServerCertificateFile()));
  ASSERT_EQ(failure, "");
}

void EndToEndTest::StartRouter(const std::string& address) {
  test_support::RouterEmulatorSetup setup;
  setup.config = RouterConfig();
  setup.script = router_script;
  setup.address = address;
  setup.https_ports = "443,10443";
  setup.http_port = "80";
  router = std::make_unique<test_support::RouterEmulatorProcess>(dir.path() / "router", setup);
  ASSERT_TRUE(router->Listening()) << router->LogText();
  router->TrustFromGetwebIn(base / "tools");
}

void EndToEndTest::RestartRouterWithANewCertificate() {
  // Copied out first, because the reset below destroys the emulator object that supplies them.
  const std::string address = router->address();
  const std::filesystem::path server_pem = router->ServerCertificateFile();
  const std::string before = test_support::CertificateLine(server_pem);
  router.reset();
  std::filesystem::remove(server_pem);
  StartRouter(address);
  if (HasFatalFailure()) return;
  ASSERT_NE(test_support::CertificateLine(router->ServerCertificateFile()), before);
}

std::string EndToEndTest::ClientLog() const {
  // A log that does not exist yet reads as an empty string, so callers can poll before the client
  // has written one.
  std::ifstream in(client_environment.user_folders.LogFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int EndToEndTest::Requests(const std::string& name) const { return CountRequests(router->LogText(), name); }

bool EndToEndTest::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  constexpr int kStepMs = 20;
  // Only the sleeps count, so slow events or a slow `done` lengthen the real wait. With 50 ms it
  // sleeps at 0, 20 and 40, 60 ms in all, then checks once more. `done` is called again after it
  // held, so it must bear repetition.
  for (int waited = 0; waited < timeout_ms && !done(); waited += kStepMs) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    QThread::msleep(kStepMs);
  }
  return done();
}

}  // namespace e2e
