// The information screen (request 50): a two-column table of names and values (vehicle or
// control-unit identification) that stays open until Back, which answers 1.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/channel/screen_channel.h"
#include "core/screens/multi_list.h"
#include "core/screens/request_text.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint8_t kInfoTableBack = 1;
inline constexpr uint32_t kTextInfoTableTitle = 0x10000220;  // "Vehicle information"

class InfoTableModel {
 public:
  InfoTableModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder);

  // Screen activation: two columns, single selection.
  void Activate();
  // Reads request 50: up to 300 name/value rows (rows beyond are read past).
  void LoadRequest();
  // Command 3001: clears the page's selection and answers 1.
  bool Back();

  const std::string& Title() const { return title_; }
  bool Open() const { return answer_.Open(); }
  MultiList& List() { return list_; }

 private:
  ScreenAnswer answer_;
  MultiList& list_;
  TextDecoder decoder_;
  std::string title_;
};

}  // namespace torqwin::core
