// A whole connect in the client's window, from the action button to "VPN connection
// OK.", against the router emulator on loopback with no tunnel (this system's class has
// no IPsec tool), and the longest stall of the window's event loop while it connects,
// echoes and disconnects.
// Targets: a connect within 1.5 s (median); no stall of 50 ms or more.
//
// Needs root for the router's ports (443, 10443, 80) and an adapter with an address.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "adapter_list.h"
#include "client/app/dialog_features.h"
#include "client/app/edition.h"
#include "client/app/token_readers.h"
#include "client/app/vpn_client_dlg.h"
#include "client/state/program_state.h"
#include "client/texts/captions.h"
#include "e2e_window.h"
#include "e2e_world.h"
#include "os_class.h"
#include "platform/adapters.h"
#include "platform/launcher.h"
#include "router_emulator_process.h"
#include "scripted_message_boxes.h"
#include "sim_tokens.h"
#include "temp_dir.h"
#include "worker_protocol.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The client's window with every real part, a provisioned key in the first reader and
// the router emulator, logged in and on the connection page.
class ConnectedWorld {
 public:
  ConnectedWorld() {
    fs::copy(VEXAKEY_DIST_DIR, base_, fs::copy_options::recursive);
    test_support::RouterEmulatorSetup setup;
    setup.config = e2e::RouterConfig();
    setup.https_ports = "443,10443";
    setup.http_port = "80";
    router_ = std::make_unique<test_support::RouterEmulatorProcess>(dir_.path() / "router", setup);
    if (!router_->Listening()) return;
    router_->TrustFromGetwebIn(base_ / "tools");
    tokens_.CreateFactoryFresh("alice", 2, e2e::kSerial);
    tokens_.Insert("alice", 0);
    if (!e2e::ProvisionKey(tokens_.ReaderName(0), router_->address()).empty()) return;
    client::DialogServices services = e2e::WindowServices(base_ / "VexaKey", boxes_, features_.Parts(), [] {});
    QDir::setCurrent(QString::fromStdString(base_.string()));  // the folder the client starts in
    dialog_ = std::make_unique<client::CVPNClientDlg>(client::kUserEdition, std::move(services));
    dialog_->OnInitDialog();
    qobject_cast<QLineEdit*>(dialog_->Control(1007))->setText(e2e::kUserPin);
    Click();
    ready_ = dialog_->ControlText(1025) == Caption(client::texts::kConnectCaption);
  }

  ~ConnectedWorld() {
    vexakey::g_hDialogWnd.store(nullptr);
    dialog_.reset();
    QDir::setCurrent(previous_dir_);
  }

  bool ready() const { return ready_; }

  void Click() { qobject_cast<QAbstractButton*>(dialog_->Control(1025))->click(); }

  // Runs the window's events until the action button shows `caption`; false after 60 s.
  // Every round of events is timed: the longest is the worst stall so far.
  bool RunUntilCaption(const client::texts::Triple& caption) { return RunUntil([&] { return Shows(caption); }); }

  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      const auto start = Clock::now();
      QCoreApplication::processEvents();
      longest_stall_ = std::max(longest_stall_, Clock::now() - start);
      QThread::usleep(500);
    }
    return true;
  }

  int Echoes() const { return e2e::CountRequests(router_->LogText(), "echo"); }
  double LongestStallMs() const { return std::chrono::duration<double, std::milli>(longest_stall_).count(); }

  static std::string Caption(const client::texts::Triple& caption) {
    return std::string(client::texts::Pick(caption, client::g_nLanguage));
  }

 private:
  bool Shows(const client::texts::Triple& caption) const {
    return dialog_->ControlText(1025) == Caption(caption) && dialog_->Control(1025)->isEnabled();
  }

  test_support::TempDir dir_;
  fs::path base_ = dir_.path() / "base";
  test_support::TempDir registry_dir_;
  test_support::ScopedEnv registry_env_{"VEXAKEY_REGISTRY_DIR", registry_dir_.path().string()};
  // Loopback, no tunnel: no strongSwan, whatever this machine has.
  test_support::ScopedEnv swanctl_env_{"VEXAKEY_SWANCTL", ""};
  test_support::SimTokens tokens_{2};
  std::unique_ptr<test_support::RouterEmulatorProcess> router_;
  QString previous_dir_ = QDir::currentPath();
  client_test::ScriptedMessageBoxes boxes_;
  client::ClientFeatures features_;
  std::unique_ptr<client::CVPNClientDlg> dialog_;
  bool ready_ = false;
  Clock::duration longest_stall_{};
};

bool CanRun(benchmark::State& state) {
  if (::geteuid() != 0) {
    state.SkipWithError("the router's ports need root");
    return false;
  }
  if (vexakey::host::CheckNetwork(platform::SystemAdapterTable()) != vexakey::host::NetworkState::kReady) {
    state.SkipWithError("no adapter with an address: the client would not log in");
    return false;
  }
  return true;
}

// Real pauses: the button to "VPN connection OK." (the Disconnect caption follows it at
// once), then an untimed disconnect before the next round.
void BM_Connect(benchmark::State& state) {
  if (!CanRun(state)) return;
  ::unsetenv("VEXAKEY_TIME_SCALE");
  ConnectedWorld world;
  if (!world.ready()) return state.SkipWithError("the window did not reach the connection page");
  for (auto _ : state) {
    const auto start = Clock::now();
    world.Click();
    if (!world.RunUntilCaption(client::texts::kDisconnectCaption)) return state.SkipWithError("no connection");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    world.Click();
    if (!world.RunUntilCaption(client::texts::kConnectCaption)) return state.SkipWithError("no disconnect");
  }
  state.counters["longest_stall_ms"] = world.LongestStallMs();
}
BENCHMARK(BM_Connect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Pauses at a twentieth: a connect, three echoes (one every 3 s), a disconnect; the
// figure is the window's longest stall across them.
void BM_StallThroughConnectEchoesDisconnect(benchmark::State& state) {
  if (!CanRun(state)) return;
  ::setenv("VEXAKEY_TIME_SCALE", "0.05", 1);
  ConnectedWorld world;
  if (!world.ready()) return state.SkipWithError("the window did not reach the connection page");
  for (auto _ : state) {
    world.Click();
    if (!world.RunUntilCaption(client::texts::kDisconnectCaption)) return state.SkipWithError("no connection");
    const int echoes = world.Echoes();
    if (!world.RunUntil([&] { return world.Echoes() >= echoes + 3; })) return state.SkipWithError("no echoes");
    world.Click();
    if (!world.RunUntilCaption(client::texts::kConnectCaption)) return state.SkipWithError("no disconnect");
  }
  state.counters["longest_stall_ms"] = world.LongestStallMs();
  ::unsetenv("VEXAKEY_TIME_SCALE");
}
BENCHMARK(BM_StallThroughConnectEchoesDisconnect)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
