// The administrator edition's pages: the PIN page leads to the router login, the login
// to the group page, whose Export writes a group account to the key. The workers do the
// router and key work; the dialog reads and changes the pages on their requests.
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include <array>
#include <span>

#include "vexakey/admin/octet_checks.h"
#include "vexakey/app/vpn_client_dlg.h"
#include "vexakey/key/key_state.h"
#include "vexakey/provision/provision_texts.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/dlg_page.h"
#include "vexakey/worker/worker_protocol.h"

namespace vexakey::app {
namespace {

// Offered in this order; ShowGroupPage selects index 0, so 443 is the preset.
constexpr std::array<const char*, 2> kSslPorts = {"443", "10443"};

// The group page's inputs that requests 1 and 2 switch with the argument 2.
constexpr std::array<int, 20> kGroupPageInputs = {1002, 1011, 1070, 1071, 1075, 1027, 1078, 1080, 1082, 1072,
                                                  1076, 1077, 1079, 1081, 1083, 1096, 1098, 1099, 1100, 1101};

bool IsIn(std::span<const int> ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// The action button's work on each administrator page except the PIN change, which OnBtnAction
// handles itself. A step that fails leaves the page as it is.
void CVPNClientDlg::AdminAction() {
  switch (state::g_nPage) {
    case texts::PAGE_LOGIN:
      // The adapter is checked first, so without a network no PIN is tried and no refusal counted.
      if (NetworkAdapterReady() && PinLoginSucceeded()) EnterRouterLoginPage();
      return;
    case texts::PAGE_ROUTER_LOGIN:
      services_.features.admin->Session().reader = ControlText(1029);
      Available(services_.features.admin->StartGroupListWorker(this));
      return;
    case texts::PAGE_PROVISION:
      // The WINS bytes are checked here too, so no text the edits refuse reaches a key.
      if (OctetGroupAccepted(admin::kMacOctetEdits) && OctetGroupAccepted(admin::kWinsEdits)) {
        // The && stops at a bad MAC group, so a page with errors in both groups shows one message
        // at a time.
        Available(services_.features.admin->StartUserConfWorker(this));
      }
      return;
    default:
      return;
  }
}

void CVPNClientDlg::EnterRouterLoginPage() {
  // PinLoginSucceeded ends the client at the third refusal; a success starts that count afresh.
  key::g_nLoginFailures = 0;
  if (!WorkFolderEntered()) return;
  // The PIN stays in 1007: each export verifies it again and formats the key with it.
  EnterPage(texts::PAGE_ROUTER_LOGIN);
  // Comes after EnterPage: the help lines depend on the page number it sets, and their visibility
  // must override what ShowPage chose.
  ShowHelpText();
}

void CVPNClientDlg::SetGroupPageEnabled(bool enabled) {
  // SetEnabled remembers which input had the focus when the group was disabled and gives it back
  // on enabling.
  for (const int id : kGroupPageInputs) SetEnabled(id, enabled);
}

// Copies the edits of one page into the session; a value of `which` that names neither page
// changes nothing.
void CVPNClientDlg::ReadAdminPage(std::intptr_t which) {
  admin::AdminSession& session = services_.features.admin->Session();
  if (which == admin::kLoginPage) {
    session.login.address = ControlText(1008);
    session.login.user_name = ControlText(1009);
    // A named copy, because a temporary could not be wiped after the assignment.
    std::string password = ControlText(1010);
    session.login.password = password;
    state::WipeText(password);
    return;
  }
  if (which != admin::kGroupPage) return;
  provision::GroupPageValues& page = session.page;
  page.group_name = ControlText(1002);
  page.host_name = ControlText(1011);
  // Text that does not parse as a known port falls back to 443.
  page.ssl_port = provision::ParseSslPort(ControlText(1096)).value_or(provision::SslPort::k443);
  std::array<std::string, 2> macs;
  for (std::size_t i = 0; i < admin::kMacOctetEdits.size(); ++i) {
    // Six edits make one address: index 5 still goes to macs[0], index 6 starts macs[1]. Two slots
    // allow twelve edits at most.
    std::string& mac = macs[i / 6];
    if (!mac.empty()) mac += '-';
    mac += ControlText(admin::kMacOctetEdits[i]);
  }
  const auto zero = provision::MacAddress{};
  // An address that does not parse becomes all zeros; the check box state is passed along with
  // both.
  page.mac_binding = provision::CollectMacBinding(IsChecked(1070), provision::ParseMacAddress(macs[0]).value_or(zero),
                                                  provision::ParseMacAddress(macs[1]).value_or(zero));
  std::string wins;
  for (const int id : admin::kWinsEdits) wins += (wins.empty() ? "" : ".") + ControlText(id);
  page.wins_server = provision::ParseWinsAddress(wins).value_or(provision::WinsAddress{});
}

void CVPNClientDlg::AdminProvisionStep(std::intptr_t step) {
  switch (step) {
    case admin::kShowGroupPage:
      ShowGroupPage();
      return;
    case admin::kVerifyPinAgain:
      VerifyPinBeforeExport();
      return;
    case admin::kAskExportAnother:
      // Yes leaves the group page up for another export; No ends the client.
      if (!AskYesNo(provision::Message::Of(provision::kExportDone).In(state::g_nLanguage))) ExitClient();
      return;
    default:
      return;
  }
}

void CVPNClientDlg::ShowGroupPage() {
  auto* groups = static_cast<QComboBox*>(Control(1002));
  // The page can be entered again after a new router login, and without this the old groups would
  // stay in the list.
  groups->clear();
  for (const std::string& group : services_.features.admin->Session().groups) {
    groups->addItem(QString::fromStdString(group));
  }
  groups->setCurrentIndex(0);
  auto* ports = static_cast<QComboBox*>(Control(1096));
  // The ports are constant, so they are added on the first visit only; later visits just reset the
  // selection.
  if (ports->count() == 0) {
    for (const char* port : kSslPorts) ports->addItem(port);
  }
  ports->setCurrentIndex(0);
  EnterPage(texts::PAGE_PROVISION);
  ShowHelpText();
}

// Logs in again with the PIN kept in 1007 and leaves the outcome in session.pin_failed, since
// nothing is returned. Unlike PinLoginSucceeded, it adds nothing to g_nLoginFailures itself.
void CVPNClientDlg::VerifyPinBeforeExport() {
  admin::AdminSession& session = services_.features.admin->Session();
  session.reader = ControlText(1029);
  std::string pin = ControlText(1007);
  const FeatureResult result = RunKeyJob(
      [&](key::KeyJobWindow& window) {
        return services_.features.key_jobs->LoginWithPin(window, session.reader, pin, key::RefusalWarning::kNone);
      },
      JobButtons::kHold);
  // Any result but success counts as failed, a feature that is not available included.
  session.pin_failed = result != FeatureResult::kSuccess;
  // The job reads pin by reference, so the wipe has to wait until RunKeyJob has returned.
  state::WipeText(pin);
  if (!session.pin_failed) return;
  // The verification told why; the operator logs in again on the PIN page.
  EnterPage(texts::PAGE_LOGIN);
  ShowHelpText();
  services_.features.tray->UpdateTrayIcon(worker::TRAY_IDLE);
}

// Checks a whole group, writes the checked texts back and, at the first bad edit, shows a message
// and selects that edit. Typing, leaving an edit and the export all come through here.
bool CVPNClientDlg::OctetGroupAccepted(std::span<const int> edits) {
  // The group is recognised by its length alone, so the MAC and WINS groups must differ in size.
  const bool mac = edits.size() == admin::kMacOctetEdits.size();
  // While this flag is set, OnOctetEdited and eventFilter start no further check of the same
  // group.
  bool& checking = mac ? checking_mac_ : checking_wins_;
  checking = true;
  std::vector<std::string> texts;
  for (const int id : edits) texts.push_back(ControlText(id));
  const auto invalid = mac ? admin::CheckMacOctets(texts) : admin::CheckWinsBytes(texts);
  // With index 3 invalid, edits 0 to 2 are written back and edit 3 keeps what was typed; with none
  // invalid, all are written.
  const std::size_t rewritten = invalid.value_or(texts.size());
  for (std::size_t i = 0; i < rewritten; ++i) SetControlText(edits[i], texts[i]);
  // Cleared before the message box: the focus change it causes may check again.
  checking = false;
  if (!invalid) return true;
  ShowMessage(
      provision::Message::Of(mac ? provision::kMacOutOfRange : provision::kIpOutOfRange).In(state::g_nLanguage));
  // Done after the message box has closed, so the focus ends on the bad edit, ready to be
  // overtyped.
  FocusAndSelect(edits[*invalid]);
  return false;
}

void CVPNClientDlg::FocusAndSelect(int id) {
  auto* edit = static_cast<QLineEdit*>(Control(id));
  edit->setFocus();
  edit->selectAll();
}

void CVPNClientDlg::ConnectOctetEdits() {
  for (const auto edits : {std::span<const int>(admin::kMacOctetEdits), std::span<const int>(admin::kWinsEdits)}) {
    for (const int id : edits) {
      auto* edit = static_cast<QLineEdit*>(Control(id));
      // textEdited is emitted for the user's typing but not for setText, so the write-back in
      // OctetGroupAccepted does not trigger another check.
      connect(edit, &QLineEdit::textEdited, this, [this, id] { OnOctetEdited(id); });
      edit->installEventFilter(this);
    }
  }
}

void CVPNClientDlg::OnOctetEdited(int id) {
  // Only the administrator edition checks; the user edition's edits never show.
  if (!edition_.administrator) return;
  const bool mac = IsIn(admin::kMacOctetEdits, id);
  const std::span<const int> edits = mac ? std::span<const int>(admin::kMacOctetEdits) : admin::kWinsEdits;
  const std::size_t limit = mac ? admin::kMacOctetLimit : admin::kWinsByteLimit;
  // A part-filled edit is left alone here; eventFilter checks it when the focus leaves.
  if ((mac ? checking_mac_ : checking_wins_) || ControlText(id).size() < limit) return;
  if (!OctetGroupAccepted(edits)) return;
  // Filling the third edit of a group moves on to the fourth, but only if the whole group passed.
  const auto at = std::find(edits.begin(), edits.end(), id);
  if (at + 1 != edits.end()) FocusAndSelect(*(at + 1));  // the last edit keeps the focus
}

bool CVPNClientDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && edition_.administrator) {
    for (const auto& [id, control] : controls_) {
      // The map is keyed by id, so the watched object's id is found by comparing pointers.
      if (control != watched) continue;
      const bool mac = IsIn(admin::kMacOctetEdits, id);
      if (!mac && !IsIn(admin::kWinsEdits, id)) break;
      const std::size_t limit = mac ? admin::kMacOctetLimit : admin::kWinsByteLimit;
      const bool checking = mac ? checking_mac_ : checking_wins_;
      // An edit at exactly the limit was already checked while typing; only another length needs a
      // check on leaving.
      if (!checking && ControlText(id).size() != limit) {
        OctetGroupAccepted(mac ? std::span<const int>(admin::kMacOctetEdits) : admin::kWinsEdits);
      }
      break;
    }
  }
  // The event is handed on in every case, so the edit still handles its own loss of focus.
  return QDialog::eventFilter(watched, event);
}

}  // namespace vexakey::app
