// The multiple-selection screen (request 40): a list of items with pre-selected rows and a limit
// on how many may be selected; the answer carries one bit per item. With byte 3 = 1 the screen
// is a single selection with a marker column and answers one row. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/channel/screen_channel.h"
#include "core/screens/multi_list.h"
#include "core/screens/screen_answer.h"

namespace torqwin::core {

inline constexpr uint8_t kMultiSelectSingleMode = 1;
inline constexpr uint8_t kMultiSelectOk = 1;
inline constexpr uint8_t kMultiSelectBack = 2;
inline constexpr uint32_t kTextMultiSelectTitle = 0x10000230;  // "Multiple selection"
inline constexpr size_t kMultiSelectMaxItemBytes = 999;
inline constexpr const char* kMultiSelectMarker = "Y";

class MultiSelectModel {
 public:
  // `list` is the screen's list (drawn by the view).
  MultiSelectModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder);

  // Screen activation: the mode from byte 3 of the buffer sets the list up (two columns with the
  // marker in single mode, one column otherwise). Every request sets it up again.
  void Activate();
  // Reads request 40: items, pre-selection up to the limit, help text; brings row P into view.
  void LoadRequest();

  // A click on a row (or Space/Enter on it): toggles it within the limit in multiple mode,
  // makes it the marked row in single mode. False when nothing changed.
  bool Click(int row);
  bool PageUp();
  bool PageDown();
  // The list was paged by other means (keys on the list): the answer carries its first row.
  void Paged() { position_ = static_cast<uint16_t>(list_.FirstRowOfPage()); }
  // Command 3004: enabled while the request is open; in single mode only once a row is selected.
  bool OkEnabled() const;
  bool Ok();
  // Command 3001.
  bool Back();

  bool SingleMode() const { return single_; }
  const std::string& Title() const { return title_; }
  // The help text for the help information bar; empty when the request carries none.
  const std::string& HelpText() const { return help_; }
  uint16_t ItemCount() const { return count_; }
  uint16_t MaxSelection() const { return max_; }
  int SelectedRow() const { return selectedRow_; }
  uint16_t PagePosition() const { return position_; }
  bool Open() const { return answer_.Open(); }
  MultiList& List() { return list_; }

 private:
  void SetUpList();
  void Mark(int row);
  bool ProgramBit(size_t item) const { return (bits_[item / 8] >> (7 - item % 8)) & 1; }

  ScreenAnswer answer_;
  MultiList& list_;
  TextDecoder decoder_;
  bool single_ = false;
  uint16_t count_ = 0;
  uint16_t position_ = 0;  // P as received, or the first row of the page once the user pages
  uint16_t max_ = 0;
  // The program's bits for every item, rows beyond the list included, as it sent them: most
  // significant bit first, BitBytes(count_) bytes.
  std::vector<uint8_t> bits_ = std::vector<uint8_t>(1, 0);
  int selectedRow_ = -1;  // single mode
  uint16_t selectedPage_ = 0;
  std::string title_;
  std::string help_;
};

}  // namespace torqwin::core
