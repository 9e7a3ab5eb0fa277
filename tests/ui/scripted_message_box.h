// A message box for widget tests: answers from a script (1 when the script is empty) and keeps
// every text it was asked to show.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/common/message_box.h"

namespace torqwin::test {

class ScriptedMessageBox : public core::IMessageBox {
 public:
  int PopMessage(const std::string& text, const core::MessageBoxOptions& options = {}) override {
    texts.push_back(text);
    buttonCounts.push_back(options.buttonCount);
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<int> answers;
  std::vector<std::string> texts;
  std::vector<int> buttonCounts;  // 1: a notice with one button
};

}  // namespace torqwin::test
