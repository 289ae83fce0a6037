// A whole connect through a real tunnel, from the action button to "VPN connection OK.",
// with the client's window in the client namespace of the tunnel tests' world
// (tests/e2e/tunnel_world.h) and the router emulator answering IKE with its own charon;
// and the part of it spent in IKE (main mode and quick mode, from charon's
// "initiating Main Mode" to "CHILD_SA ... established" in the client charon's log).
// Real pauses; an untimed disconnect between rounds.
// Target: a connect within 0.5 s (median).
//
// Needs root and strongSwan, as the tests labelled "tunnel" do.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "e2e_window.h"
#include "e2e_world.h"
#include "router_emulator_process.h"
#include "scripted_message_boxes.h"
#include "sim_tokens.h"
#include "temp_dir.h"
#include "test_certificates.h"
#include "tunnel_world.h"
#include "user_folders.h"
#include "vexakey/app/dialog_features.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/router_emulator/private_charon.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/tunnel/os_class.h"
#include "vexakey/worker/worker_protocol.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Milliseconds since midnight of a charon log line's "HH:MM:SS.mmm" stamp.
std::optional<long> StampMs(const std::string& line) {
  // The four fields must all parse, so a log line without a leading stamp gives nothing.
  // "01:02:03.004" gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
  int h = 0, m = 0, s = 0, ms = 0;
  if (std::sscanf(line.c_str(), "%2d:%2d:%2d.%3d", &h, &m, &s, &ms) != 4) return std::nullopt;
  return ((h * 60L + m) * 60L + s) * 1000L + ms;
}

// The last IKE exchange of the log: from its initiation to its CHILD_SA; nothing when
// the log has no complete one.
std::optional<double> LastIkeMs(const fs::path& log) {
  std::ifstream in(log);
  std::optional<long> started, established;
  for (std::string line; std::getline(in, line);) {
    // Each new initiation drops the end found before it. If the last exchange never completed, the
    // result is therefore nothing, and not the duration of an earlier round.
    if (line.find("initiating Main Mode") != std::string::npos) {
      started = StampMs(line);
      established.reset();
    } else if (started && line.find("CHILD_SA vexakey{") != std::string::npos &&
               line.find("established") != std::string::npos) {
      // A further matching line before the next initiation replaces this one, so the span runs to
      // the last CHILD_SA of the exchange.
      established = StampMs(line);
    }
  }
  if (!started || !established) return std::nullopt;
  return static_cast<double>(*established - *started);
}

// Holds everything one client window needs to connect: a copy of the base directory, the router
// emulator, a private charon, simulated tokens and the window itself. The constructor gives up at
// the first step that fails and leaves ready() false; the other methods are meant for a world that
// is ready.
class TunnelWorldWindow {
 public:
  TunnelWorldWindow() {
    fs::copy(VEXAKEY_DIST_DIR, base_, fs::copy_options::recursive);
    test_support::RouterEmulatorSetup setup;
    setup.config = e2e::RouterConfig() + "securesubnet " + e2e::kSecureSubnet + "\n";
    setup.address = e2e::kRouterWan;
    setup.https_ports = "443,10443";
    setup.http_port = "80";
    setup.netns = e2e::TunnelWorld::RouterNamespace();
    setup.extra_arguments = {"--lan-address", e2e::kRouterLan, "--ipsec-responder", (dir_.path() / "rc").string()};
    router_ = std::make_unique<test_support::RouterEmulatorProcess>(dir_.path() / "router", setup);
    if (!router_->Listening()) return;
    router_->TrustFromGetwebIn(base_ / "tools");
    std::string error;
    charon_ = vexakey::router_emulator::PrivateCharon::Start(dir_.path() / "cc", "", error);
    if (!charon_) return;
    ::setenv("VEXAKEY_VICI_URI", charon_->Uri().c_str(), 1);
    ::setenv("STRONGSWAN_CONF", charon_->Conf().c_str(), 1);
    ::setenv("VEXAKEY_TUNNEL_DIR", (dir_.path() / "tunnel").c_str(), 1);
    tokens_.CreateFactoryFresh("alice", 2, e2e::kSerial);
    tokens_.Insert("alice", 0);
    const std::string certificate = test_support::CertificateLine(router_->ServerCertificateFile());
    if (!e2e::ProvisionKey(tokens_.ReaderName(0), e2e::kRouterWan, certificate).empty()) return;
    // The window comes last: by now the router listens, charon runs, the environment variables
    // name its socket and configuration, and the token in reader 0 is provisioned.
    dialog_ = e2e::StartWindow(vexakey::app::kUserEdition, base_ / "VexaKey", boxes_, features_.Parts(), [] {});
    qobject_cast<QLineEdit*>(dialog_->Control(1007))->setText(e2e::kUserPin);
    Click();
    // The caption is looked at once, without pumping events, so the click above must have brought
    // up the connection page by the time it returns.
    ready_ = vexakey::tunnel::g_szOsClass == "linux" && Shows(vexakey::texts::kConnectCaption);
  }

  // The window is ended here, before the members go, while charon and the router still run. The
  // current directory is put back before the temporary folders are destroyed.
  ~TunnelWorldWindow() {
    e2e::EndWindow(dialog_);
    QDir::setCurrent(previous_dir_);
  }

  bool ready() const { return ready_; }
  // One button both connects and disconnects; its caption tells which of the two the next click
  // does.
  void Click() { qobject_cast<QAbstractButton*>(dialog_->Control(1025))->click(); }
  fs::path CharonLog() const { return charon_->Log(); }

  // The window lives on this thread, so its events are handled only while this loop pumps them;
  // without that the caption could not change. The half-millisecond sleep keeps the loop from
  // spinning and adds little to the measured time. False after 60 seconds.
  bool RunUntilCaption(const vexakey::texts::Triple& caption) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!Shows(caption)) {
      if (Clock::now() > deadline) return false;
      QCoreApplication::processEvents();
      QThread::usleep(500);
    }
    return true;
  }

 private:
  // The button must also be enabled: Qt ignores click() on a disabled button, so a caption that
  // changed early would let the next click get lost.
  bool Shows(const vexakey::texts::Triple& caption) const {
    return dialog_->ControlText(1025) == vexakey::texts::Pick(caption, vexakey::state::g_nLanguage) &&
           dialog_->Control(1025)->isEnabled();
  }

  // Declaration order matters. Members are built from the top and destroyed from the bottom, so
  // the folder exists before base_ is derived from it and outlives the processes and the window
  // declared below.
  test_support::TempDir dir_;
  fs::path base_ = dir_.path() / "base";
  test_support::TempDir registry_dir_;
  test_support::ScopedEnv registry_env_{"VEXAKEY_REGISTRY_DIR", registry_dir_.path().string()};
  test_support::ScopedEnv swanctl_env_{"VEXAKEY_SWANCTL", vexakey::router_emulator::SwanctlPath().string()};
  test_support::UserFolders user_folders_;  // the work folder and the log, not the real home's
  test_support::SimTokens tokens_{2};
  std::unique_ptr<test_support::RouterEmulatorProcess> router_;
  std::unique_ptr<vexakey::router_emulator::PrivateCharon> charon_;
  QString previous_dir_ = QDir::currentPath();
  client_test::ScriptedMessageBoxes boxes_;
  vexakey::app::ClientFeatures features_;
  std::unique_ptr<vexakey::app::CVPNClientDlg> dialog_;
  bool ready_ = false;
};

// Works on its own copy, so sorting leaves the caller's order alone. Ten values give the mean of
// values[4] and values[5]; an empty list gives 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void BM_ConnectThroughTunnel(benchmark::State& state) {
  if (!e2e::TunnelWorld::SkipReason().empty()) return state.SkipWithError(e2e::TunnelWorld::SkipReason().c_str());
  ::unsetenv("VEXAKEY_TIME_SCALE");
  // Built once, outside the measured loop: all rounds share one window, one charon and one log.
  TunnelWorldWindow world;
  if (!world.ready()) return state.SkipWithError("the window did not reach the connection page with strongSwan");
  std::vector<double> connects, ikes;
  for (auto _ : state) {
    const auto start = Clock::now();
    world.Click();
    if (!world.RunUntilCaption(vexakey::texts::kDisconnectCaption)) return state.SkipWithError("no connection");
    const double connect_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The benchmark library takes manual times in seconds: 420 ms is passed as 0.42.
    state.SetIterationTime(connect_ms / 1000);
    connects.push_back(connect_ms);
    // Read after each connect, when the last exchange in the log is this round's. A round without
    // a complete exchange adds nothing, so this list can be shorter than the connects.
    if (const auto ike = LastIkeMs(world.CharonLog())) ikes.push_back(*ike);
    world.Click();
    // The next round's click connects only once the button offers it again, so the disconnect is
    // waited for although it is not timed.
    if (!world.RunUntilCaption(vexakey::texts::kConnectCaption)) return state.SkipWithError("no disconnect");
  }
  const double connect = Median(connects);
  const double ike = Median(ikes);
  state.counters["connect_median_ms"] = connect;
  state.counters["ike_median_ms"] = ike;
  // With medians of 400 ms for the connect and 100 ms for IKE the share is 25. It is a ratio of
  // two medians, not the median of each round's share.
  state.counters["ike_share_pct"] = connect > 0 ? 100 * ike / connect : 0;
}
// The fixed count keeps the library from choosing its own number of rounds, each of which needs a
// full connect and disconnect.
BENCHMARK(BM_ConnectThroughTunnel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  e2e::TunnelWorld::Prepare();  // before any thread: this process enters the client namespace
  // Qt reads this when QApplication is constructed, so it must be set before; a platform chosen by
  // the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("target connect_median_ms", "under 500 ms");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  // The block above has closed by now, so the application object is gone before the world is taken
  // down.
  e2e::TunnelWorld::Finish();
  return 0;
}
