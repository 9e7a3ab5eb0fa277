// The menu screen (request 0): a one-column list of items sent by the diagnostic program; the
// user picks one or goes back, and the answer carries the choice and the navigation trail.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/channel/screen_channel.h"
#include "core/screens/multi_list.h"
#include "core/screens/navigation_trail.h"

namespace torqwin::core {

inline constexpr uint16_t kMenuBack = 0xFFFF;
inline constexpr size_t kOffsetPayloadMenu = 4;
inline constexpr uint32_t kTextMenuTitle = 0x10050013;  // "Menu"
inline constexpr const char* kMenuChosenTag = "MENU_CHOOSED";

class MenuModel {
 public:
  // `list` is the screen's list (drawn by the view), `trail` the process-wide navigation trail.
  MenuModel(IScreenChannel& channel, NavigationTrail& trail, MultiList& list, TextDecoder decoder);

  // Reads request 0 from the buffer and fills the list; clears the answering flag. A payload
  // that is cut short (fewer strings than its count, a string without terminator) shows the
  // items that are present.
  void LoadRequest();

  // A click or Enter on `row`. False when nothing was answered: no open request (already
  // answered, or none loaded), no such row, or the same item clicked again.
  bool ChooseItem(int row);
  // Command 3001. False when the request is already answered or a switch is in progress.
  bool Back();

  const std::vector<std::string>& Items() const { return items_; }
  bool TitleEmpty() const { return titleEmpty_; }
  int16_t SelectedItem() const { return selected_; }
  uint16_t FirstItem() const { return firstItem_; }
  bool Answering() const { return answering_; }
  // Vehicle title + ">>" + trail text.
  std::string GuideText(const std::string& vehicleTitle) const;

 private:
  void WriteAnswer(uint16_t item, uint16_t firstItem, bool withTrail);

  IScreenChannel& channel_;
  NavigationTrail& trail_;
  MultiList& list_;
  TextDecoder decoder_;
  std::vector<std::string> items_;
  int16_t selected_ = -1;
  uint16_t firstItem_ = 0;
  int lastClicked_ = -1;
  bool answering_ = true;  // no open request until the first LoadRequest
  bool titleEmpty_ = true;
};

}  // namespace torqwin::core
