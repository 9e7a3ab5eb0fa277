// The navigation trail: the chain of menus and choices that led to the current menu. Shown in
// the guide bar and handed back to the diagnostic program with every menu choice.
// User-interface thread only.
#pragma once

#include <string>
#include <vector>

namespace torqwin::core {

// One menu on the trail: its item texts and the index chosen in it.
struct tagVsfeNode {
  std::vector<std::string> items;
  int chosen = -1;
};

class NavigationTrail {
 public:
  // A menu is shown: a node with exactly these items and every node after it are cut off.
  void EnterMenu(const std::vector<std::string>& items);
  // An item is chosen: the menu's node (and what follows) is replaced by (items, index).
  void ChooseItem(const std::vector<std::string>& items, int index);
  // Back: the last node goes; the trail before the step is kept as the backup.
  void StepBack();
  // The trail as it was at the last backup (before a choice that the user then cancelled).
  void RestoreTrail();
  void ClearTrail();
  // Chosen item texts joined with "->"; empty for an empty trail.
  std::string TrailText() const;

  const std::vector<tagVsfeNode>& Nodes() const { return trail_; }

  // Set by a menu's Back, which must not act twice before the next screen switch; cleared by
  // every switch.
  bool SwitchInProgress() const { return switchInProgress_; }
  void SetSwitchInProgress(bool on) { switchInProgress_ = on; }

 private:
  void CutAt(const std::vector<std::string>& items);

  std::vector<tagVsfeNode> trail_;
  std::vector<tagVsfeNode> backup_;
  bool switchInProgress_ = false;
};

// The vehicle title set by the vehicle selection; a menu's guide text is vehicle title + ">>" +
// trail text.
void SetVehicleTitle(const std::string& title);
const std::string& VehicleTitle();

}  // namespace torqwin::core
