#include "vexakey/app/message_boxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "vexakey/state/program_state.h"
#include "vexakey/texts/tray_texts.h"

namespace vexakey::app {
namespace {

QString TitleFor(const QWidget* parent) { return parent ? parent->windowTitle() : QString(); }

// The length is passed along because a string_view need not end in a zero byte.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A box returns null for a standard button it does not have. That lets MakeMessageBox label all
// three for every kind: on a question the Ok call does nothing, on a notice the Yes and No calls
// do nothing.
void Label(QMessageBox& box, QMessageBox::StandardButton button, const texts::Triple& text, int language) {
  if (QAbstractButton* found = box.button(button)) found->setText(FromUtf8(texts::Pick(text, language)));
}

QMessageBox::Icon IconOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::kFailure:
      return QMessageBox::Warning;
    case BoxKind::kNotice:
      return QMessageBox::Information;
    case BoxKind::kQuestion:
      break;
  }
  return QMessageBox::Question;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, std::string_view text, BoxKind kind, int language) {
  const bool question = kind == BoxKind::kQuestion;
  auto box = std::make_unique<QMessageBox>(IconOf(kind), TitleFor(parent), FromUtf8(text),
                                           question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  Label(*box, QMessageBox::Ok, texts::kOkButton, language);
  Label(*box, QMessageBox::Yes, texts::kYesButton, language);
  Label(*box, QMessageBox::No, texts::kNoButton, language);
  return box;
}

void QtMessageBoxes::Show(QWidget* parent, std::string_view text) {
  MakeMessageBox(parent, text, BoxKind::kFailure, state::g_nLanguage)->exec();
}

void QtMessageBoxes::ShowNotice(QWidget* parent, std::string_view text) {
  MakeMessageBox(parent, text, BoxKind::kNotice, state::g_nLanguage)->exec();
}

bool QtMessageBoxes::AskYesNo(QWidget* parent, std::string_view text) {
  return MakeMessageBox(parent, text, BoxKind::kQuestion, state::g_nLanguage)->exec() == QMessageBox::Yes;
}

}  // namespace vexakey::app