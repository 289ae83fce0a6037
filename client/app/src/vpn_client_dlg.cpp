// The dialog's controls, captions and help lines.
#include "vexakey/app/vpn_client_dlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "dialog_connection_window.h"
#include "dialog_controls.h"
#include "dialog_tray_host.h"
#include "log_view.h"
#include "skin/window_skin.h"
#include "tray/system_tray.h"
#include "tray/tray_icons.h"
#include "version_label.h"
#include "vexakey/message_list_box/message_list_box.h"
#include "vexakey/messages/append_message.h"
#include "vexakey/state/program_state.h"
#include "vexakey/texts/captions.h"
#include "vexakey/texts/help_lines.h"
#include "vexakey/texts/language.h"

namespace vexakey::app {
namespace {

constexpr std::string_view kWindowText = "VexaKEY Security";
constexpr std::string_view kMark = "__";
// ShowHelpText writes kMark into the six labels from 1111 to 1116.
constexpr int kFirstMark = 1111;
constexpr int kLastMark = 1116;

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Creates the widget for one table row, owned by parent. *list is written only for the
// kMessageList row. CreateControls uses the result without a null check, so a new ControlKind
// needs its own case here.
QWidget* MakeControl(const ControlSpec& spec, QWidget* parent, CMessageListBox** list) {
  const QString text = FromUtf8(spec.text);
  switch (spec.kind) {
    case ControlKind::kButton: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);  // Enter is the dialog's, not a button's
      return button;
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(text, parent);
    case ControlKind::kLabel:
      return new QLabel(text, parent);
    case ControlKind::kEdit:
    case ControlKind::kMaskedEdit: {
      auto* edit = new QLineEdit(parent);
      if (spec.kind == ControlKind::kMaskedEdit) edit->setEchoMode(QLineEdit::Password);
      // A max_length of 0 leaves Qt's default limit. The limit is set before the text, so it also
      // applies to the starting text.
      if (spec.max_length > 0) edit->setMaxLength(spec.max_length);
      edit->setText(text);  // the group page's octet edits start at "00" and "0"
      return edit;
    }
    case ControlKind::kComboBox:
      return new QComboBox(parent);
    case ControlKind::kMessageList:
      *list = new CMessageListBox(parent);
      return *list;
  }
  return nullptr;
}

}  // namespace

CVPNClientDlg::CVPNClientDlg(const Edition& edition, DialogServices services, QWidget* parent)
    : QDialog(parent),
      edition_(edition),
      services_(std::move(services)),
      connection_window_(std::make_unique<DialogConnectionWindow>(*this)),
      tray_host_(std::make_unique<DialogTrayHost>(*this)) {
  services_.features.tray->AttachHost(*tray_host_);
  setWindowIcon(WindowIcon());
  setFixedSize(kWindowWidth, kWindowHeight);
  setWindowTitle(FromUtf8(kWindowText));
  CreateControls();
  ConnectControls();
  new WindowSkin(*this, {[this](int id) { return Control(id); }, [this] { OnTitleClose(); },
                               [this] { return BelongsInTray(); }});  // the dialog owns it
  reporter_ = std::make_unique<messages::MessageReporter>([] { return state::g_nPage; }, *message_list_,
                                                          [this] { update(); });
}

CVPNClientDlg::~CVPNClientDlg() {
  // No callback may reach a dialog that is gone: unregistering waits for a round of
  // callbacks under way.
  if (!callbacks_registered_) return;
  for (const std::string& reader : watched_readers_) {
    services_.readers->SetDevChgFunc(reader, nullptr, nullptr, nullptr);
  }
}

// Builds every control of the table once and files it under its id; pages later only show and hide
// them. The table must hold a combo box as 1050 and some control as 1029, since both are used here
// unchecked.
void CVPNClientDlg::CreateControls() {
  for (const ControlSpec& spec : DialogControlSpecs()) {
    QWidget* control = MakeControl(spec, this, &message_list_);
    control->setGeometry(spec.rect.x, spec.rect.y, spec.rect.width, spec.rect.height);
    controls_[spec.id] = control;
  }
  auto* language = static_cast<QComboBox*>(Control(1050));
  for (std::string_view item : texts::LanguageComboItems()) language->addItem(FromUtf8(item));
  // Hidden, yet still in use: the administrator pages read the key reader's name from its text.
  Control(1029)->hide();
}

void CVPNClientDlg::ConnectControls() {
  // The cast is unchecked, so the id must belong to a push button or check box that CreateControls
  // has made.
  const auto on_click = [this](int id, auto handler) {
    connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this, handler);
  };
  on_click(1025, [this] { OnBtnAction(); });
  on_click(1026, [this] { OnBtnBack(); });
  on_click(1036, [this] { OnBtnChange(); });
  on_click(1059, [this] { OnBtnErase(); });
  on_click(1094, [this] { tray_host_->OnChkAutoConnect(); });
  // activated fires only on a choice by the user. OnSelLanguage sets the index itself, and with
  // currentIndexChanged that would call it again.
  connect(static_cast<QComboBox*>(Control(1050)), &QComboBox::activated, this,
          [this](int index) { OnSelLanguage(index); });
  ConnectOctetEdits();
}

// Returns null for an id that this edition's table lacks, so callers must check it unless the id
// is sure to exist.
QWidget* CVPNClientDlg::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

// qobject_cast gives null for a null pointer or another class, so at most one branch applies, and
// an absent control reads as empty text.
std::string CVPNClientDlg::ControlText(int id) const {
  QWidget* control = Control(id);
  QString text;
  if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(control)) text = combo->currentText();
  return text.toStdString();
}

// Combo boxes are left out: a text sent to one changes nothing, although ControlText can read it.
// An absent id is ignored.
void CVPNClientDlg::SetControlText(int id, std::string_view text) {
  QWidget* control = Control(id);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(FromUtf8(text));
  if (auto* label = qobject_cast<QLabel*>(control)) label->setText(FromUtf8(text));
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(FromUtf8(text));
}

void CVPNClientDlg::SetEnabled(int id, bool enabled) {
  QWidget* control = Control(id);
  if (control == nullptr) return;
  // Disabling the control that has the focus moves the focus on to the next control
  // (which a group disabled together may disable in turn); the first one gets it back
  // when it is enabled again.
  if (!enabled && refocus_ == 0 && focusWidget() == control) refocus_ = id;
  control->setEnabled(enabled);
  if (enabled && id == refocus_) {
    refocus_ = 0;
    control->setFocus();
  }
}

// An absent control or one that is no button counts as unchecked.
bool CVPNClientDlg::IsChecked(int id) const {
  const auto* box = qobject_cast<QAbstractButton*>(Control(id));
  return box && box->isChecked();
}

void CVPNClientDlg::ClearSecretEdit(int id) {
  // QLineEdit keeps no undo history of a password field, so clearing it is the wipe
  // this side of Qt allows.
  if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) edit->clear();
}

// Changes only the controls listed as page-specific and leaves the visibility of the others alone.
// Each listed id must exist in both editions, because the lookup below is not checked.
void CVPNClientDlg::ShowPage(int page) {
  const auto shown = PageControls(page, edition_.administrator);
  for (const int id : PageSpecificControls()) {
    const bool on_page = std::find(shown.begin(), shown.end(), id) != shown.end();
    Control(id)->setVisible(on_page);
  }
}

void CVPNClientDlg::EnterPage(int page) {
  state::g_nPage = page;
  ShowPage(page);
  const texts::ButtonCaptions buttons = texts::PageButtonCaptions(page, state::g_nLanguage);
  SetControlText(1025, buttons.action);
  SetControlText(1026, buttons.back);
  FocusPageField();
}

void CVPNClientDlg::ApplyCaptions(int language) {
  const std::string caption_1036 = ControlText(1036);
  const std::string caption_1025 = ControlText(1025);
  for (const texts::Caption& caption :
       texts::CaptionsForLanguage({state::g_nPage, caption_1036, caption_1025}, language)) {
    if (Control(caption.id)) SetControlText(caption.id, caption.text);  // administrator-only ids are absent
  }
}

void CVPNClientDlg::OnSelLanguage(int index) {
  state::g_nLanguage = index;
  static_cast<QComboBox*>(Control(1050))->setCurrentIndex(index);
  ApplyCaptions(index);
  ShowHelpText();
}

void CVPNClientDlg::ShowHelpText() {
  const auto login =
      edition_.administrator ? texts::LoginHelp::kAdministrator : texts::LoginHelpFor(ControlText(1036));
  for (const texts::HelpLabel& line : texts::HelpLabels(state::g_nPage, state::g_nLanguage, login)) {
    QWidget* label = Control(line.id);
    label->setGeometry(line.rect.x, line.rect.y, line.rect.width, line.rect.height);
    SetControlText(line.id, line.text);
    label->setVisible(line.visible);
  }
  for (int id = kFirstMark; id <= kLastMark; ++id) SetControlText(id, kMark);
}

void CVPNClientDlg::ShowVersionLabel() {
  const std::string version = VersionText();
  texts::Rect rect = VersionLabelRect(version);
  // The width table was made for a smaller system font: where this one draws the text
  // wider, the label grows to the left so it keeps its right edge and shows it whole.
  auto* label = static_cast<QLabel*>(Control(1061));
  const int drawn = label->fontMetrics().horizontalAdvance(QString::fromStdString(version));
  // For "v1.2.3" the table gives 30 pixels and x = 433. If the font draws 36, x moves to 427 and
  // the width becomes 36, so the right edge stays at 463.
  if (drawn > rect.width) {
    rect.x -= drawn - rect.width;
    rect.width = drawn;
  }
  label->setGeometry(rect.x, rect.y, rect.width, rect.height);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetControlText(1061, version);
}

void CVPNClientDlg::AppendMessage(std::string_view text, int colour) {
  // The administrator edition keeps no message list and no log.
  if (!edition_.administrator) reporter_->AppendMessage(text, colour);
}

void CVPNClientDlg::ShowMessage(std::string_view text) {
  if (ending_) return;  // the message list has the line; the end must not wait for a click
  services_.boxes->Show(this, text);
}

bool CVPNClientDlg::AskYesNo(std::string_view text) { return services_.boxes->AskYesNo(this, text); }

bool CVPNClientDlg::Available(FeatureResult result) {
  if (result == FeatureResult::kNotAvailable) ShowMessage(NotAvailableText(state::g_nLanguage));
  return result == FeatureResult::kSuccess;
}

void CVPNClientDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  FillMenu(menu, WindowMenu(state::g_nLanguage, !edition_.administrator), *tray_host_);
  menu.exec(event->globalPos() - QPoint(menu.sizeHint().width() / 2, 0));  // centred on the click
}

void CVPNClientDlg::HideToTray() {
  if (services_.features.tray->TrayExists()) {
    hide();
    return;
  }
  if (!isMinimized()) {
    // Qt gives a window that is shown minimised no iconic start: a window manager maps it
    // normally. So it is shown first, without taking the keyboard, and minimised then.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    showMinimized();
  }
  if (told_no_tray_) return;
  told_no_tray_ = true;
  AppendMessage("This desktop has no tray: the window stays minimised instead of hiding.", 0);
}

void CVPNClientDlg::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter) {
    QDialog::keyPressEvent(event);  // Escape ends in reject()
    return;
  }
  // OnOK; a connect is cancelled by a click only, never by a stray Enter.
  if (Control(1025)->isEnabled() && !ConnectRunning()) OnBtnAction();
}

// Escape and the window manager's close: as the title bar's close button.
void CVPNClientDlg::reject() { OnTitleClose(); }

}  // namespace vexakey::app