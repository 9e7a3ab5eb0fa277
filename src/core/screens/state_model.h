// The state screen (request 120): up to four text fields, a three-column table paged by the
// diagnostic program and up to four function buttons, in one of five layouts. Every request is
// answered at once with the user's last action, the table position and a row count.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/channel/screen_channel.h"
#include "core/common/byte_cursor.h"
#include "core/screens/multi_list.h"
#include "core/screens/request_text.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint32_t kTextStateTitle = 0x10000270;  // "Function test"
inline constexpr int kStateButtons = 4;                  // commands 3017-3020
inline constexpr int kStateTexts = 4;                    // heading, value field, two bottom lines
inline constexpr int kStateMaxTableRows = 10;
inline constexpr int kStatePageStackDepth = 300;

// The last action, reported by the next request.
inline constexpr uint8_t kStateNone = 255;
inline constexpr uint8_t kStatePageDown = 14;
inline constexpr uint8_t kStatePageUp = 15;
inline constexpr uint8_t kStateButton1 = 16;  // 16-19: function buttons 1-4
inline constexpr uint8_t kStateValueField = 20;

struct StateButton {
  std::string label;  // empty: the button is hidden
  bool enabled = false;
};

class StateModel {
 public:
  // The layouts a request may choose; any other value changes nothing on the screen.
  enum Layout : int { kNone = 0, kTable = 3, kTablePaged = 5, kText = 8, kTextEditable = 11, kTextReadOnly = 12 };

  StateModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder);

  // Screen activation: no layout, no action, an empty page stack, 3002 and 3003 disabled.
  void Activate();
  // Reads request 120 and answers at once. A request with more than four buttons or an unknown
  // layout changes nothing on the screen and is still answered.
  void LoadRequest();

  // Command 3003: remembers this page and reports action 14; the next answer carries the next
  // position. Disabled when the program says there is no next page or the page stack is full.
  bool PageDown();
  // Command 3002: back to the page remembered last; action 15.
  bool PageUp();
  // Commands 3017-3020 (index 0-3): actions 16-19.
  bool PressButton(int index);
  // The value field was clicked (it hands the focus on): action 20.
  void ValueFieldClicked() { action_ = kStateValueField; }

  int CurrentLayout() const { return layout_; }
  static bool KnownLayout(int layout);
  bool HasTable() const { return layout_ == kTable || layout_ == kTablePaged; }
  const std::string& Title() const { return title_; }
  // Texts of the heading (1065), value field (1168) and the two bottom lines (1169, 1170).
  const std::array<std::string, kStateTexts>& Texts() const { return texts_; }
  const std::array<StateButton, kStateButtons>& Buttons() const { return buttons_; }
  // Page up goes back to a page this screen paged away from: none is remembered, none is offered.
  bool PageUpEnabled() const { return pageUpEnabled_ && !stack_.empty(); }
  bool PageDownEnabled() const { return pageDownEnabled_ && Depth() < kStatePageStackDepth; }
  uint16_t Position() const { return position_; }
  uint8_t LastAction() const { return action_; }
  int PageStackDepth() const { return Depth(); }
  MultiList& List() { return list_; }

 private:
  struct Page {
    uint16_t position;
    uint8_t rows;
  };
  int Depth() const { return static_cast<int>(stack_.size()); }
  void ApplyLayout(int layout);
  void ReadTable(ByteReader& reader);

  ScreenAnswer answer_;
  MultiList& list_;
  TextDecoder decoder_;
  int layout_ = kNone;
  std::string title_;
  std::array<std::string, kStateTexts> texts_;
  std::array<StateButton, kStateButtons> buttons_;
  bool pageUpEnabled_ = false;
  bool pageDownEnabled_ = false;
  uint16_t position_ = 0;
  uint8_t action_ = kStateNone;
  std::vector<Page> stack_;
  // What the answer to a page move carries: the position it leads to and the row count.
  uint16_t movedPosition_ = 0;
  uint8_t movedRows_ = 0;
};

}  // namespace torqwin::core
