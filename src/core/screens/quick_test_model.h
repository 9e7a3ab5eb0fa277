// The quick-test screen (request 100): a two-column result table that the diagnostic program
// refreshes by repeated requests, with an optional Stop/Activate toggle (command 3017). Every
// request is answered at once with what the user did since the previous one.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/channel/screen_channel.h"
#include "core/screens/multi_list.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint32_t kTextQuickTestTitle = 0x10000028;  // "Quick test"
inline constexpr uint32_t kTextStop = 0x10000913;            // "Stop"
inline constexpr uint32_t kTextActivate = 0x1000010B;        // "Activate"

// The last action, reported by the next request.
inline constexpr uint8_t kQuickTestNone = 255;
inline constexpr uint8_t kQuickTestBack = 2;
inline constexpr uint8_t kQuickTestRow = 13;
inline constexpr uint8_t kQuickTestStopped = 1;     // toggle pressed while on
inline constexpr uint8_t kQuickTestActivated = 29;  // toggle pressed while off

class QuickTestModel {
 public:
  QuickTestModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder);

  // Screen activation: no action, toggle off; a control word of 1 or 2 in the request in the
  // buffer offers the toggle, switched on and labelled "Stop".
  void Activate();
  // Reads request 100, fills the rows and answers at once with the last action.
  void LoadRequest();

  // A click on a row: action 13 with the row.
  bool ClickRow(int row);
  // Command 3001: action 2.
  void Back();
  // Command 3017: action 1 (Stop pressed) or 29 (Activate pressed); the label then names what
  // the next press sends. False when the toggle is not offered or disabled.
  bool Toggle();

  const std::string& Title() const { return title_; }
  uint8_t LastAction() const { return action_; }
  bool ToggleShown() const { return toggleShown_; }
  bool ToggleEnabled() const { return toggleShown_ && toggleEnabled_; }
  bool ToggleOn() const { return toggleOn_; }
  uint32_t ToggleLabel() const { return toggleOn_ ? kTextStop : kTextActivate; }
  MultiList& List() { return list_; }

 private:
  ScreenAnswer answer_;
  MultiList& list_;
  TextDecoder decoder_;
  std::string title_;
  uint8_t action_ = kQuickTestNone;
  uint16_t clickedRow_ = 0;
  bool toggleShown_ = false;
  bool toggleEnabled_ = true;
  bool toggleOn_ = false;
};

}  // namespace torqwin::core
