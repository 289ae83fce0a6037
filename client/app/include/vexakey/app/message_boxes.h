// Message boxes go through this one interface: the dialog never calls QMessageBox itself,
// so tests can put a scripted one in its place.
#pragma once

#include <memory>
#include <string_view>

class QMessageBox;
class QWidget;

namespace vexakey::app {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A message with an OK button and the warning icon (the client's messages are nearly
  // all failures); returns when the user has closed it.
  virtual void Show(QWidget* parent, std::string_view text) = 0;
  // The same for a notice that reports no failure, with the information icon.
  virtual void ShowNotice(QWidget* parent, std::string_view text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(QWidget* parent, std::string_view text) = 0;
};

// A message box of a kind, its buttons in `language`: a failure (warning icon, OK), a
// notice (information icon, OK) or a question (Yes and No).
enum class BoxKind { kFailure, kNotice, kQuestion };
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, std::string_view text, BoxKind kind, int language);

// QMessageBox. Its nested loop keeps dispatching posted events, so a worker waiting for
// the dialog is served while a box is up.
class QtMessageBoxes final : public MessageBoxes {
 public:
  void Show(QWidget* parent, std::string_view text) override;
  void ShowNotice(QWidget* parent, std::string_view text) override;
  bool AskYesNo(QWidget* parent, std::string_view text) override;
};

}  // namespace vexakey::app