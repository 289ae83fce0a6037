#include "client/app/message_boxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "client/state/program_state.h"
#include "client/texts/tray_texts.h"

namespace client {
namespace {

QString TitleFor(const QWidget* parent) { return parent ? parent->windowTitle() : QString(); }

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void Label(QMessageBox& box, QMessageBox::StandardButton button, const texts::Triple& text, int language) {
  if (QAbstractButton* found = box.button(button)) found->setText(FromUtf8(texts::Pick(text, language)));
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, std::string_view text, bool question, int language) {
  auto box = std::make_unique<QMessageBox>(question ? QMessageBox::Question : QMessageBox::Information,
                                           TitleFor(parent), FromUtf8(text),
                                           question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  Label(*box, QMessageBox::Ok, texts::kOkButton, language);
  Label(*box, QMessageBox::Yes, texts::kYesButton, language);
  Label(*box, QMessageBox::No, texts::kNoButton, language);
  return box;
}

void QtMessageBoxes::Show(QWidget* parent, std::string_view text) { MakeMessageBox(parent, text, false, g_nLanguage)->exec(); }

bool QtMessageBoxes::AskYesNo(QWidget* parent, std::string_view text) {
  return MakeMessageBox(parent, text, true, g_nLanguage)->exec() == QMessageBox::Yes;
}

}  // namespace client
