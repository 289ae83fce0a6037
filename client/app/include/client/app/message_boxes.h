// Message boxes go through this one interface: the dialog never calls QMessageBox itself,
// so tests can put a scripted one in its place.
#pragma once

#include <memory>
#include <string_view>

class QMessageBox;
class QWidget;

namespace client {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A message with an OK button; returns when the user has closed it.
  virtual void Show(QWidget* parent, std::string_view text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(QWidget* parent, std::string_view text) = 0;
};

// A message box (question: Yes and No, else OK) with its buttons in `language`.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, std::string_view text, bool question, int language);

// QMessageBox. Its nested loop keeps dispatching posted events, so a worker waiting for
// the dialog is served while a box is up.
class QtMessageBoxes final : public MessageBoxes {
 public:
  void Show(QWidget* parent, std::string_view text) override;
  bool AskYesNo(QWidget* parent, std::string_view text) override;
};

}  // namespace client
