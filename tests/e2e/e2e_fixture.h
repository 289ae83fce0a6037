// End to end: a copy of the base directory, the router emulator on a loopback address of
// its own with the ports a router uses, and a simulated key provisioned for it with the
// token library.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "client_environment.h"
#include "e2e_world.h"
#include "router_emulator_process.h"
#include "sim_tokens.h"
#include "temp_dir.h"

namespace e2e {

// Whether this machine has an adapter with an address: the client logs in only then.
bool HasNetwork();

class EndToEndTest : public ::testing::Test {
 protected:
  EndToEndTest();
  ~EndToEndTest() override;
  void SetUp() override;

  // Set by a test that provisions its keys itself: SetUp then leaves the tokens alone.
  bool provision_key = true;
  // The router's script (rules making it misbehave), set before SetUp; empty for none.
  std::string router_script;

  // The router started again on its address, its server certificate issued anew by its
  // CA (which getweb's trust file holds): what a key provisioned before does not accept.
  void RestartRouterWithANewCertificate();

  // Starts the built user edition as the auto-connect entry would, with the key's PIN,
  // offscreen, in the base directory; `own_time_scale` replaces the test's own when not empty.
  void StartAutomatically(QProcess& client, const char* own_time_scale = nullptr) const;
  // Starts the built `program` ("VexaKey", "VexaKeyAdmin") in the base directory, as a
  // desktop launcher would, with `environment`.
  void StartProgram(QProcess& client, const std::string& program, const QStringList& arguments,
                    const QProcessEnvironment& environment) const;
  // The auto-connect entry's command line, with the key's PIN.
  static QStringList AutomaticStartArguments();

  // The client's one log, in the user's state folder.
  std::string ClientLog() const;
  // The user edition's work folder, where getweb runs and leaves its files.
  std::filesystem::path WorkFolder() const { return client_environment.user_folders.WorkFolder(); }
  // How often the emulator's log shows a request ("start", "echo", ...).
  int Requests(const std::string& name) const;
  // Waits, processing Qt events, until `done` holds; false after `timeout_ms`.
  static bool WaitUntil(const std::function<bool()>& done, int timeout_ms);

  test_support::TempDir dir;
  std::filesystem::path base = dir.path() / "base";
  ClientEnvironment client_environment;
  // The router here is on loopback, reached without a tunnel: no strongSwan, whatever
  // this machine has ("other"). The tunnel tests use it.
  test_support::ScopedEnv swanctl_env{"VEXAKEY_SWANCTL", ""};
  // The echo every 3 s; the connect's pauses a twentieth of their length.
  test_support::ScopedEnv time_scale{"VEXAKEY_TIME_SCALE", "0.05"};
  test_support::SimTokens tokens{2};
  std::unique_ptr<test_support::RouterEmulatorProcess> router;

 private:
  void StartRouter(const std::string& address);
};

}  // namespace e2e
