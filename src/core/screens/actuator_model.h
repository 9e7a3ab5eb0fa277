// The actuator-test screen (request 30): up to 32 test buttons, a table of values in the form of
// the live-data screen and an optional help text. In mailbox mode the request is answered at once
// and a test button posts its key into the key mailbox; in wait mode the request stays open until
// the user presses a test button (key = its index) or picks a row (key 255 and the row index).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/screens/multi_list.h"
#include "core/screens/navigation_trail.h"
#include "core/screens/screen_answer.h"
#include "core/screens/screen_items.h"

namespace torqwin::core {

inline constexpr uint8_t kActuatorKeyRow = 255;
inline constexpr uint32_t kTextActuatorTitle = 0x10000270;  // "Function test"
inline constexpr int kActuatorMaxColumns = 6;
inline constexpr const char* kQuickTestTitle = "Quick Test";

class ActuatorModel {
 public:
  ActuatorModel(IScreenChannel& channel, MultiList& list, NavigationTrail& trail, TextDecoder decoder);

  // Entering the screen: help text reset, default headers, pending key 255.
  void Enter();
  void LoadRequest();
  // Test button i (command 3017 + i).
  enum class PressResult { Answered, Posted, Queued, QueueFull, Ignored };
  PressResult PressButton(int index);
  // A row pick (wait mode only). `windowTitle` is the main window's title: in a quick test the
  // pick is recorded in the navigation trail.
  bool ChooseRow(int row, const std::string& windowTitle);
  // The screen was left: waiting mailbox keys are dropped.
  void Leave() { keys_.Clear(); }
  size_t PumpKeys() { return keys_.Pump(); }

  bool WaitMode() const { return waitMode_; }
  bool TextItems() const { return (layout_ >> 4) == 8; }
  const std::string& Title() const { return title_; }
  const std::vector<FunctionButton>& Buttons() const { return buttons_.Buttons(); }
  // Headers from the column block; empty: the default headers.
  const std::vector<std::string>& Headers() const { return headers_; }
  int Columns() const { return columns_; }
  std::vector<int> ColumnWidths(int clientWidth) const;
  const std::string& HelpText() const { return help_; }
  bool HelpChanged() const { return helpChanged_; }
  bool Answered() const { return !answer_.Open(); }
  bool KeyCacheUsed() const { return cacheUsed_; }
  size_t WaitingKeys() const { return keys_.Waiting(); }

 private:
  ScreenAnswer answer_;
  KeyMailboxQueue keys_;
  MultiList& list_;
  NavigationTrail& trail_;
  TextDecoder decoder_;
  ItemResolver resolver_;
  FunctionButtons buttons_;
  uint8_t layout_ = 0;
  bool waitMode_ = false;
  std::string title_;
  std::vector<std::string> headers_;
  int columns_ = 3;
  bool columnBlock_ = false;
  std::string help_;
  bool helpChanged_ = false;
  bool cacheUsed_ = false;
  bool resultPending_ = false;  // a press waits for the program's next message
};

}  // namespace torqwin::core
