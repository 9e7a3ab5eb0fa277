/*
 * Checks a trail that holds one node for each menu passed, recognised by its whole item list, and
 * joins the chosen items with "->". Choosing in or entering a menu that is already on the trail
 * removes its node and those behind it.
 */
#include "core/screens/navigation_trail.h"

#include <gtest/gtest.h>

namespace torqwin::core {
namespace {

const std::vector<std::string> kSystems{"Engine", "ABS", "Airbag"};
const std::vector<std::string> kFunctions{"Read codes", "Clear codes"};
const std::vector<std::string> kOptions{"Yes", "No"};

TEST(NavigationTrail, ChoicesBuildTheTrailText) {
  NavigationTrail trail;
  EXPECT_EQ(trail.TrailText(), "");
  trail.ChooseItem(kSystems, 1);
  trail.ChooseItem(kFunctions, 0);
  EXPECT_EQ(trail.TrailText(), "ABS->Read codes");
}

TEST(NavigationTrail, EnteringAMenuOnTheTrailCutsItBack) {
  NavigationTrail trail;
  trail.ChooseItem(kSystems, 1);
  trail.ChooseItem(kFunctions, 0);
  trail.ChooseItem(kOptions, 1);
  trail.EnterMenu(kFunctions);
  EXPECT_EQ(trail.TrailText(), "ABS");
  trail.EnterMenu({"Engine", "ABS"});  // not equal to any node: unchanged
  EXPECT_EQ(trail.Nodes().size(), 1u);
}

TEST(NavigationTrail, ChoosingAgainInAMenuReplacesItsNode) {
  NavigationTrail trail;
  trail.ChooseItem(kSystems, 1);
  trail.ChooseItem(kFunctions, 0);
  // kSystems is the first node, so the kFunctions node behind it goes as well.
  trail.ChooseItem(kSystems, 2);
  EXPECT_EQ(trail.TrailText(), "Airbag");
}

TEST(NavigationTrail, StepBackAndRestore) {
  NavigationTrail trail;
  trail.ChooseItem(kSystems, 0);
  trail.ChooseItem(kFunctions, 1);
  trail.StepBack();
  EXPECT_EQ(trail.TrailText(), "Engine");
  trail.RestoreTrail();
  EXPECT_EQ(trail.TrailText(), "Engine->Clear codes");
  // Clearing also discards what RestoreTrail could bring back, so the next call leaves the trail
  // empty.
  trail.ClearTrail();
  trail.RestoreTrail();
  EXPECT_EQ(trail.TrailText(), "");
  trail.StepBack();  // on an empty trail: nothing to remove
  EXPECT_TRUE(trail.Nodes().empty());
}

}  // namespace
}  // namespace torqwin::core
