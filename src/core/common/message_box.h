// How the core asks the user: the modal message box. The user interface implements it; a
// headless run implements it by printing the text.
#pragma once

#include <string>

namespace torqwin::core {

struct MessageBoxOptions {
  int buttonCount = 2;     // 1 or 2
  bool longText = false;   // long-text mode
  bool noFocused = false;  // the box opens with the second button ("No") focused: a question
                           // whose "Yes" ends the diagnosis or the program
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows `text` modally; 1 when the first button closed the box, 2 otherwise.
  virtual int PopMessage(const std::string& text, const MessageBoxOptions& options = {}) = 0;
};

}  // namespace torqwin::core
