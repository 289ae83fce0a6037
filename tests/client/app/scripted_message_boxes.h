// A message box for tests: records every text and answers questions from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "vexakey/app/message_boxes.h"

namespace client_test {

class ScriptedMessageBoxes final : public vexakey::app::MessageBoxes {
 public:
  void Show(QWidget*, std::string_view text) override { texts.emplace_back(text); }
  void ShowNotice(QWidget*, std::string_view text) override {
    texts.emplace_back(text);
    notices.emplace_back(text);
  }
  bool AskYesNo(QWidget*, std::string_view text) override {
    texts.emplace_back(text);
    questions.emplace_back(text);
    if (answers.empty()) return false;  // an unscripted question is answered No
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }

  std::deque<bool> answers;            // true Yes, false No
  std::vector<std::string> texts;      // every box, questions included
  std::vector<std::string> questions;  // the Yes/No ones
  std::vector<std::string> notices;    // the ones that report no failure
};

}  // namespace client_test
