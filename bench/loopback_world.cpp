/*
 * Builds the world in dependency order: the router and the provisioned token come before the
 * window that uses them. The caller's thread then drives that window by pumping Qt events in
 * RunUntil, so nothing in the window advances between calls. Button 1025 serves as both input and
 * output: Click presses it, and its caption and enabled state tell how far the client has got.
 * Check ready() first, because a constructor that gave up early leaves no dialog to click or
 * query.
 */
#include "loopback_world.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QThread>

#include <unistd.h>

#include <algorithm>

#include "e2e_window.h"
#include "e2e_world.h"
#include "vexakey/app/edition.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/host/adapter_list.h"
#include "vexakey/platform/adapters.h"
#include "vexakey/state/program_state.h"
#include "vexakey/worker/worker_protocol.h"

namespace bench {

namespace fs = std::filesystem;

std::string WhyLoopbackWorldCannotRun() {
  if (::geteuid() != 0) return "the router's ports need root";
  if (vexakey::host::CheckNetwork(vexakey::platform::SystemAdapterTable()) != vexakey::host::NetworkState::kReady)
    return "no adapter with an address: the client would not log in";
  return "";
}

LoopbackWorld::LoopbackWorld() : previous_dir_(QDir::currentPath()) {
  fs::copy(VEXAKEY_DIST_DIR, base_, fs::copy_options::recursive);
  test_support::RouterEmulatorSetup setup;
  setup.config = e2e::RouterConfig();
  setup.script = "# a benchmark may script the router (ReloadScript)\n";
  setup.https_ports = "443,10443";
  setup.http_port = "80";
  router_ = std::make_unique<test_support::RouterEmulatorProcess>(dir_.path() / "router", setup);
  if (!router_->Listening()) return;
  router_->TrustFromGetwebIn(base_ / "tools");
  tokens_.CreateFactoryFresh("alice", 2, e2e::kSerial);
  tokens_.Insert("alice", 0);
  if (!e2e::ProvisionKey(tokens_.ReaderName(0), router_->address()).empty()) return;
  dialog_ = e2e::StartWindow(vexakey::app::kUserEdition, base_ / "VexaKey", boxes_, features_.Parts(), [] {});
  qobject_cast<QLineEdit*>(dialog_->Control(1007))->setText(e2e::kUserPin);
  Click();
  // No events are pumped after the click, so ready_ becomes true only if the login finishes inside
  // click() itself.
  ready_ = dialog_->ControlText(1025) == Caption(vexakey::texts::kConnectCaption);
}

LoopbackWorld::~LoopbackWorld() {
  e2e::EndWindow(dialog_);
  QDir::setCurrent(previous_dir_);
}

void LoopbackWorld::Click() { qobject_cast<QAbstractButton*>(dialog_->Control(1025))->click(); }

bool LoopbackWorld::RunUntilCaption(const vexakey::texts::Triple& caption) {
  return RunUntil([&] { return Shows(caption); });
}

// A condition that already holds returns true without running any events. The limit is tested only
// between rounds, so one long round can overrun it.
bool LoopbackWorld::RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    const auto start = Clock::now();
    QCoreApplication::processEvents();
    // Only event processing is timed, not done() or the sleep, and the maximum carries over from
    // one call to the next.
    longest_stall_ = std::max(longest_stall_, Clock::now() - start);
    QThread::usleep(500);
  }
  return true;
}

// Counts over the whole log, so callers compare two readings to get the echoes of one stretch.
int LoopbackWorld::Echoes() const { return e2e::CountRequests(router_->LogText(), "echo"); }

double LoopbackWorld::LongestStallMs() const {
  return std::chrono::duration<double, std::milli>(longest_stall_).count();
}

std::string LoopbackWorld::Caption(const vexakey::texts::Triple& caption) {
  return std::string(vexakey::texts::Pick(caption, vexakey::state::g_nLanguage));
}

bool LoopbackWorld::Shows(const vexakey::texts::Triple& caption) const {
  return dialog_->ControlText(1025) == Caption(caption) && dialog_->Control(1025)->isEnabled();
}

}  // namespace bench
