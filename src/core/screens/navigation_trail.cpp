/*
 * Keeps the chain of menus passed so far, matching menus by their item texts so that returning to
 * an earlier one drops it and what followed. EnterMenu and ChooseItem back up the trail after
 * changing it, StepBack before, so RestoreTrail brings back the node removed by the latest
 * StepBack.
 */
#include "core/screens/navigation_trail.h"

#include <algorithm>

namespace torqwin::core {
namespace {
std::string vehicleTitle;
}

void SetVehicleTitle(const std::string& title) { vehicleTitle = title; }
const std::string& VehicleTitle() { return vehicleTitle; }

void NavigationTrail::CutAt(const std::vector<std::string>& items) {
  // Without a match the iterator is end() and the erase removes nothing.
  auto it = std::find_if(trail_.begin(), trail_.end(), [&](const tagVsfeNode& node) { return node.items == items; });
  trail_.erase(it, trail_.end());
}

void NavigationTrail::EnterMenu(const std::vector<std::string>& items) {
  CutAt(items);
  backup_ = trail_;
}

void NavigationTrail::ChooseItem(const std::vector<std::string>& items, int index) {
  CutAt(items);
  trail_.push_back(tagVsfeNode{items, index});
  backup_ = trail_;
}

void NavigationTrail::StepBack() {
  backup_ = trail_;
  if (!trail_.empty()) trail_.pop_back();
}

void NavigationTrail::RestoreTrail() { trail_ = backup_; }

void NavigationTrail::ClearTrail() {
  trail_.clear();
  backup_.clear();
}

std::string NavigationTrail::TrailText() const {
  std::string text;
  for (size_t i = 0; i < trail_.size(); ++i) {
    if (i > 0) text += "->";
    const tagVsfeNode& node = trail_[i];
    // A choice outside the items adds no text but keeps its separator, as in "A->->B".
    if (node.chosen >= 0 && static_cast<size_t>(node.chosen) < node.items.size()) {
      text += node.items[static_cast<size_t>(node.chosen)];
    }
  }
  return text;
}

}  // namespace torqwin::core
