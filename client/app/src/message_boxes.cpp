#include "client/app/message_boxes.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace client {
namespace {

QString TitleFor(const QWidget* parent) { return parent ? parent->windowTitle() : QString(); }

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void QtMessageBoxes::Show(QWidget* parent, std::string_view text) {
  QMessageBox::information(parent, TitleFor(parent), FromUtf8(text), QMessageBox::Ok);
}

bool QtMessageBoxes::AskYesNo(QWidget* parent, std::string_view text) {
  return QMessageBox::question(parent, TitleFor(parent), FromUtf8(text), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

}  // namespace client
