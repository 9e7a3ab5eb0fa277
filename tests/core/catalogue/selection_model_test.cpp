/*
 * Checks the selection screens without a window: how a scanned catalogue becomes pages of make
 * buttons, and how a button becomes the choice handed to the next screen. The cases write settings
 * and software, scan, and then call Show, which builds the pages or reports that there are no
 * vehicles. A rescan makes the next Show build them again. Page numbers are written back into the
 * catalogue, and the chosen folder, name and category are kept outside the model, where other
 * screens can read them. The last cases check the grid's arithmetic for screenfuls and focus on
 * its own.
 */
#include "core/catalogue/selection_model.h"

#include <gmock/gmock.h>

#include "catalogue_fixture.h"

namespace torqwin::core::testing {
namespace {

using ::testing::ElementsAre;

// Keeps the order of the buttons, so the comparisons check positions as well as makes.
std::vector<std::string> buttonMakes(const SelectionPage& page) {
  std::vector<std::string> out;
  for (const auto& b : page.buttons) out.push_back(b.make);
  return out;
}

// The models in the cases are locals built on this catalogue; as a member it outlives them.
class Selection : public CatalogueFolder {
 protected:
  VehicleCatalogue catalogue_;
};

TEST_F(Selection, RegionsWithEqualNamesShareAPageAndProMakesGetTheLastPage) {
  // Region 2 has the same name as region 0: the last region make lands on page 0, and the
  // expert makes still go to the "PRO" page after the region pages.
  config("EN",
         {{"VEHICLE", {{"NORTH", "0", "Europe"}, {"EAST", "1", "Asia"}, {"SOUTH", "2", "Europe"}}},
          {"EXPERTDSS", {{"SPECIAL", "0", "Special"}}}},
         {{"ALPHA", {"VEHICLE", "Alpha"}},
          {"BRAVO", {"VEHICLE", "Bravo"}},
          {"CHARLIE", {"VEHICLE", "Charlie"}},
          {"IMMO", {"EXPERTDSS", "Immo"}},
          {"KEYS", {"EXPERTDSS", "Keys"}}});
  installed("NORTH", "ALPHA");
  installed("EAST", "BRAVO");
  installed("SOUTH", "CHARLIE");
  installed("SPECIAL", "IMMO");
  installed("SPECIAL", "KEYS");
  scan(catalogue_);

  SelectionScreenModel maker(SelectionScreen::Maker, catalogue_);
  ASSERT_EQ(maker.Show(), ShowResult::Shown);
  // PageCount counts the region pages only, while Pages also holds the PRO page. The PRO page
  // therefore has the index PageCount, here 2.
  EXPECT_EQ(maker.PageCount(), 2);
  EXPECT_THAT(maker.TabLabels(), ElementsAre("Europe", "Asia", "PRO"));
  ASSERT_EQ(maker.Pages().size(), 3u) << "two region pages and the PRO page";
  EXPECT_THAT(buttonMakes(maker.Pages()[0]), ElementsAre("ALPHA", "CHARLIE"));
  EXPECT_THAT(buttonMakes(maker.Pages()[1]), ElementsAre("BRAVO"));
  EXPECT_THAT(buttonMakes(maker.Pages()[2]), ElementsAre("IMMO", "KEYS"));
  EXPECT_TRUE(maker.Pages()[2].proPage);
  EXPECT_THAT(MakerPageLabels(), ElementsAre("Europe", "Asia", "PRO"));

  // Page and position are written back into the vehicle list.
  EXPECT_EQ(catalogue_.Vehicle(kSlotVehicle, 2)->make, "CHARLIE");
  EXPECT_EQ(catalogue_.Vehicle(kSlotVehicle, 2)->page, 0);
  // Positions count from 0 within the page, across regions: CHARLIE of region 2 is the second
  // button of page 0, after ALPHA.
  EXPECT_EQ(catalogue_.Vehicle(kSlotVehicle, 2)->position, 1);
  EXPECT_EQ(catalogue_.Vehicle(kSlotExpertDss, 1)->page, 2);
  EXPECT_EQ(catalogue_.Vehicle(kSlotExpertDss, 1)->position, 1);
  EXPECT_EQ(catalogue_.Group(kSlotVehicle, 2)->page, 0);

  EXPECT_EQ(maker.Title(), "Vehicle selection---Europe");
  ASSERT_TRUE(maker.SelectPage(2));
  // The PRO page adds no name to the title; only region pages do.
  EXPECT_EQ(maker.Title(), "Vehicle selection---");

  SelectionScreenModel expert(SelectionScreen::ExpertDss, catalogue_);
  // The label changes with the first showing, from "Pro" to "PRO", so a label read before Show
  // must not be kept.
  EXPECT_THAT(expert.TabLabels(), ElementsAre("Pro"));
  ASSERT_EQ(expert.Show(), ShowResult::Shown);
  ASSERT_EQ(expert.Pages().size(), 1u) << "the PRO page alone";
  EXPECT_THAT(buttonMakes(expert.Pages()[0]), ElementsAre("IMMO", "KEYS"));
  EXPECT_THAT(expert.TabLabels(), ElementsAre("PRO"));
}

// A region without makes takes no page. Asia has region id 2 but page 1, and PRO follows as page
// 2, so a region id cannot serve as a page index.
TEST_F(Selection, PagesFollowRegionIdsWithAnEmptyRegionBetween) {
  config("EN",
         {{"VEHICLE", {{"EUROPE", "0", "Europe"}, {"AFRICA", "1", "Africa"}, {"ASIA", "2", "Asia"}}},
          {"EXPERTDSS", {{"SPECIAL", "0", "Special"}}}},
         {{"ALPHA", {"VEHICLE", "Alpha"}}, {"KILO", {"VEHICLE", "Kilo"}}, {"IMMO", {"EXPERTDSS", "Immo"}}});
  installed("EUROPE", "ALPHA");
  installed("ASIA", "KILO");
  installed("SPECIAL", "IMMO");
  scan(catalogue_);
  SelectionScreenModel maker(SelectionScreen::Maker, catalogue_);
  ASSERT_EQ(maker.Show(), ShowResult::Shown);
  EXPECT_THAT(maker.TabLabels(), ElementsAre("Europe", "Asia", "PRO"));
  ASSERT_EQ(maker.Pages().size(), 3u) << "two region pages and the PRO page";
  EXPECT_THAT(buttonMakes(maker.Pages()[2]), ElementsAre("IMMO"));
}

TEST_F(Selection, MakeOnTheSecondScreenfulHandsOverTheButtonUnderTheFocus) {
  std::map<std::string, Make> named;
  // Twenty makes, MAKEA to MAKET. Their names sort by the last letter, so the index of a make is
  // its letter's distance from A: MAKEI is 8.
  for (char c = 'A'; c <= 'T'; ++c) named[std::string("MAKE") + c] = {"VEHICLE", std::string("Make ") + c};
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}}, named);
  for (const auto& [make, m] : named) installed("EUROPE", make);
  scan(catalogue_);

  std::optional<MakeChoice> handedOver;
  SelectionScreenModel::Environment env;
  env.handOver = [&handedOver](const MakeChoice& c) { handedOver = c; };
  SelectionScreenModel maker(SelectionScreen::Maker, catalogue_, env);
  // 500 / 160 gives 3 columns and 390 / 170 gives 2 rows; the added 20 and 50 are not enough for
  // another one.
  maker.SetViewport(3 * 160 + 20, 2 * 170 + 50);  // 3 x 2 = 6 a screenful
  ASSERT_EQ(maker.Show(), ShowResult::Shown);
  IconGridModel* grid = maker.CurrentGrid();
  ASSERT_EQ(grid->Screenful(), 6);
  EXPECT_FALSE(maker.CanPreviousScreenful());
  EXPECT_TRUE(maker.CanNextScreenful());
  EXPECT_FALSE(maker.ChooseMake());  // nothing focused, nothing pressed

  ASSERT_TRUE(maker.NextScreenful());
  EXPECT_TRUE(maker.CanPreviousScreenful());
  // The focus index counts within the visible screenful. The second screenful starts at item 6, so
  // index 2 is item 8, which is MAKEI; taking the index for an item number would choose MAKEC.
  ASSERT_TRUE(grid->SetFocusedIndex(2));
  const auto choice = maker.ChooseMake();
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->index, 8);
  EXPECT_EQ(choice->make, "MAKEI");
  EXPECT_EQ(choice->vehicleName, "Make I");
  EXPECT_EQ(choice->makeFolder, root_ + "SCAN/EUROPE/MAKEI/");
  EXPECT_EQ(choice->logoPath, root_ + "LOGO/MAKEI.BMP");
  EXPECT_EQ(choice->returnScreenId, kMakerScreenId);
  // Choosing also sets the folder and name kept outside the model, besides returning the choice
  // and calling handOver.
  EXPECT_EQ(CurrentMakeFolder(), root_ + "SCAN/EUROPE/MAKEI/");
  EXPECT_EQ(CurrentVehicleName(), "Make I");
  ASSERT_TRUE(handedOver);
  EXPECT_EQ(handedOver->make, "MAKEI");

  // The last screenful holds 20 - 18 = 2 buttons; it cannot go further.
  ASSERT_TRUE(maker.NextScreenful());
  ASSERT_TRUE(maker.NextScreenful());
  EXPECT_EQ(grid->FirstVisible(), 18);
  EXPECT_FALSE(maker.CanNextScreenful());
  EXPECT_FALSE(maker.NextScreenful());
  // The focus was on index 2 of its screenful, but the last one has only indexes 0 and 1, so it
  // moves to 18 + 1 = 19.
  EXPECT_EQ(grid->FocusedItem(), 19);  // kept on the screen, moved onto the last button
}

TEST_F(Selection, ReturningShowsThePageOfTheChoiceModuloNine) {
  // Nine region pages and the "PRO" page as the tenth: a choice there comes back as page 0.
  std::vector<Region> regions;
  std::map<std::string, Make> named;
  for (int i = 0; i < 9; ++i) {
    const std::string key = "R" + std::to_string(i);
    regions.push_back({key, std::to_string(i), "Region " + std::to_string(i)});
    named["M" + std::to_string(i)] = {"VEHICLE", "Make " + std::to_string(i)};
  }
  named["IMMO"] = {"EXPERTDSS", "Immo"};
  config("EN", {{"VEHICLE", regions}, {"EXPERTDSS", {{"SPECIAL", "0", "Special"}}}}, named);
  for (int i = 0; i < 9; ++i) installed("R" + std::to_string(i), "M" + std::to_string(i));
  installed("SPECIAL", "IMMO");
  scan(catalogue_);

  int firstShows = 0;
  SelectionScreenModel::Environment env;
  env.onFirstShow = [&] { ++firstShows; };
  SelectionScreenModel maker(SelectionScreen::Maker, catalogue_, env);
  ASSERT_EQ(maker.Show(), ShowResult::Shown);
  ASSERT_EQ(maker.Pages().size(), 10u);

  struct Case {
    int page;
    int shownAfterReturn;
  };
  // LastPage keeps the real page; the remainder by nine is taken when the screen is shown again. 3
  // and 8 stay as they are, and 9 becomes 0.
  for (const Case c : {Case{3, 3}, Case{8, 8}, Case{9, 0}}) {
    ASSERT_TRUE(maker.ChooseButton(c.page, 0)) << c.page;
    EXPECT_EQ(maker.LastPage(), c.page);
    // Moves to another page first, so that the page seen after Show was set by Show and not simply
    // left in place.
    maker.SelectPage(1);
    ASSERT_EQ(maker.Show(), ShowResult::Shown);
    EXPECT_EQ(maker.CurrentPage(), c.shownAfterReturn) << c.page;
  }
  // Each page here has one button, so button 1 does not exist, and neither does page 10 of pages 0
  // to 9. Both give an empty choice.
  EXPECT_FALSE(maker.ChooseButton(3, 1));  // no such button
  EXPECT_FALSE(maker.ChooseButton(10, 0));
  // The screen was shown four times by now, but the first-show call belongs to the first one only.
  EXPECT_EQ(firstShows, 1);
}

// There are at most nine region pages. The make of the region with id 9 stays in the catalogue
// with page -1 and is not moved to the PRO page, so code that uses the page as an index has to
// check for -1.
TEST_F(Selection, TenthRegionFindsNoPage) {
  std::vector<Region> regions;
  std::map<std::string, Make> named;
  for (int i = 0; i < 10; ++i) {
    regions.push_back({"R" + std::to_string(i), std::to_string(i), "Region " + std::to_string(i)});
    named["M" + std::to_string(i)] = {"VEHICLE", "Make " + std::to_string(i)};
  }
  config("EN", {{"VEHICLE", regions}}, named);
  for (int i = 0; i < 10; ++i) installed("R" + std::to_string(i), "M" + std::to_string(i));
  scan(catalogue_);
  SelectionScreenModel maker(SelectionScreen::Maker, catalogue_);
  ASSERT_EQ(maker.Show(), ShowResult::Shown);
  EXPECT_EQ(maker.PageCount(), 9);
  ASSERT_EQ(maker.Pages().size(), 10u) << "nine region pages and the PRO page";
  EXPECT_TRUE(maker.Pages()[9].buttons.empty());
  EXPECT_EQ(catalogue_.Vehicle(kSlotVehicle, 9)->page, -1);
}

TEST_F(Selection, RescanRebuildsThePagesOnTheNextShowing) {
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}, {"ASIA", "1", "Asia"}}}},
         {{"ALPHA", {"VEHICLE", "Alpha"}}, {"KILO", {"VEHICLE", "Kilo"}}});
  installed("EUROPE", "ALPHA");
  scan(catalogue_);
  int firstShows = 0;
  SelectionScreenModel::Environment env;
  env.onFirstShow = [&] { ++firstShows; };
  SelectionScreenModel maker(SelectionScreen::Maker, catalogue_, env);
  ASSERT_EQ(maker.Show(), ShowResult::Shown);
  EXPECT_THAT(maker.TabLabels(), ElementsAre("Europe", "PRO"));

  installed("ASIA", "KILO");  // a download finished
  catalogue_.SetRescanNeeded();
  // No rescan is called here: Show sees the flag, scans, clears the flag and builds the pages with
  // the new make.
  EXPECT_EQ(maker.Show(), ShowResult::Shown);
  EXPECT_FALSE(catalogue_.RescanNeeded());
  EXPECT_THAT(maker.TabLabels(), ElementsAre("Europe", "Asia", "PRO"));
  ASSERT_EQ(maker.Pages().size(), 3u) << "two region pages and the PRO page";
  EXPECT_THAT(buttonMakes(maker.Pages()[1]), ElementsAre("KILO"));
  EXPECT_EQ(firstShows, 1);  // the display buffer is created once

  // A rescan run elsewhere (the store after a download) also reaches this screen.
  platform::DeleteFolderTree(path("SCAN/ASIA/KILO"));
  // This time the flag is not raised, and the model still notices that the catalogue was rebuilt
  // since its pages were made.
  catalogue_.RescanCatalogue();
  EXPECT_TRUE(maker.NeedsRebuild());
  ASSERT_EQ(maker.Show(), ShowResult::Shown);
  EXPECT_THAT(maker.TabLabels(), ElementsAre("Europe", "PRO"));
}

// Whether the maker screen can be shown depends on the vehicle slot alone. When that is empty
// nothing is built and the first-show call is not made, so it is still due at a later successful
// showing.
TEST_F(Selection, EmptySlotSendsTheUserToTheStore) {
  config("EN", {{"VEHICLE", {{"EUROPE", "0", "Europe"}}}, {"EXPERTDSS", {{"SPECIAL", "0", "Special"}}}},
         {{"IMMO", {"EXPERTDSS", "Immo"}}});
  installed("SPECIAL", "IMMO");
  scan(catalogue_);
  int firstShows = 0;
  SelectionScreenModel::Environment env;
  env.onFirstShow = [&] { ++firstShows; };
  SelectionScreenModel maker(SelectionScreen::Maker, catalogue_, env);
  // Starts from 2 so that the 0 found after the acknowledgement must have been set by it. The
  // reset screen below then has to change 0 back to 2.
  SetCurrentCategory(2);
  EXPECT_EQ(maker.Show(), ShowResult::NoVehicles);  // expert makes alone are not enough
  EXPECT_EQ(maker.NoVehiclesText(),
            "No vehicle model directory was found.\nPlease contact the dealer or manufacturer.");
  EXPECT_EQ(maker.AcknowledgeNoVehicles(), kSoftwareStoreScreenId);
  EXPECT_EQ(CurrentCategory(), 0);
  EXPECT_FALSE(maker.Built());
  EXPECT_EQ(firstShows, 0);

  SelectionScreenModel reset(SelectionScreen::EcuReset, catalogue_);
  EXPECT_EQ(reset.Show(), ShowResult::NoVehicles);
  reset.AcknowledgeNoVehicles();
  EXPECT_EQ(CurrentCategory(), 2);
}

// The page label follows the language of the environment, although the settings say EN. The text
// function knows only the title and gives an empty text for other ids.
TEST_F(Selection, SingleCategoryScreensLabelTheirPage) {
  config("EN", {{"MAINTTENANCESS", {{"SERVICE", "0", "Service"}}}}, {{"OIL", {"MAINTTENANCESS", "Oil"}}});
  installed("SERVICE", "OIL");
  scan(catalogue_);
  struct Case {
    std::string language;
    std::string label;
  };
  for (const auto& c : {Case{"EN", "Service Reset"}, Case{"CN", "保养服务"}, Case{"TW", "保養服務"}}) {
    SelectionScreenModel::Environment env;
    env.language = c.language;
    env.text = [](uint32_t id) { return id == kTextVehicleSelection ? std::string("Fahrzeugauswahl") : std::string(); };
    SelectionScreenModel reset(SelectionScreen::EcuReset, catalogue_, env);
    ASSERT_EQ(reset.Show(), ShowResult::Shown);
    EXPECT_THAT(reset.TabLabels(), ElementsAre(c.label));
    EXPECT_EQ(reset.Title(), "Fahrzeugauswahl---" + c.label);
    // Checked first because the next line reads through the result, which is empty when there is
    // no such button.
    ASSERT_TRUE(reset.ChooseButton(0, 0));
    EXPECT_EQ(reset.ChooseButton(0, 0)->returnScreenId, kEcuResetScreenId);
  }
}

// A cell is at least 160 x 170. Whole cells that fit give columns and rows, never fewer than one,
// and the space left over widens the cells, rounded to the nearest pixel: 823 / 160 gives 5
// columns, and 823 / 5 = 164.6 gives 165. A 100 x 100 viewport still has one full-size cell,
// larger than itself.
TEST(IconGrid, ViewportGivesColumnsRowsAndCellSizes) {
  struct Case {
    int width, height, columns, rows, cellWidth, cellHeight;
  };
  for (const Case c : {Case{900, 550, 5, 3, 180, 183}, Case{800, 340, 5, 2, 160, 170}, Case{823, 511, 5, 3, 165, 170},
                       Case{100, 100, 1, 1, 160, 170}}) {
    IconGridModel grid;
    grid.SetViewport(c.width, c.height);
    EXPECT_EQ(grid.Columns(), c.columns) << c.width;
    EXPECT_EQ(grid.Rows(), c.rows) << c.height;
    EXPECT_EQ(grid.CellWidth(), c.cellWidth) << c.width;
    EXPECT_EQ(grid.CellHeight(), c.cellHeight) << c.height;
  }
}

// With 14 items and 6 a screenful, the screenfuls start at 0, 6 and 12. Down adds the 3 columns,
// so 0 goes to 3 and then to 6, which is index 0 of the second screenful. Left from there goes to
// item 5, the last of the first. A key that cannot move the focus gives false.
TEST(IconGrid, ArrowKeysScrollToTheScreenfulOfTheFocus) {
  IconGridModel grid;
  grid.SetItemCount(14);
  grid.SetViewport(3 * 160, 2 * 170);                      // 6 a screenful
  EXPECT_TRUE(grid.MoveFocus(IconGridModel::Key::Right));  // first key focuses the first item
  EXPECT_EQ(grid.FocusedItem(), 0);
  EXPECT_FALSE(grid.MoveFocus(IconGridModel::Key::Up));
  EXPECT_TRUE(grid.MoveFocus(IconGridModel::Key::Down));
  EXPECT_EQ(grid.FocusedItem(), 3);
  EXPECT_TRUE(grid.MoveFocus(IconGridModel::Key::Down));  // leaves the screenful
  EXPECT_EQ(grid.FirstVisible(), 6);
  EXPECT_EQ(grid.FocusedIndex(), 0);
  EXPECT_TRUE(grid.MoveFocus(IconGridModel::Key::Left));
  EXPECT_EQ(grid.FirstVisible(), 0);
  EXPECT_EQ(grid.FocusedIndex(), 5);
  EXPECT_TRUE(grid.MoveFocus(IconGridModel::Key::End));
  EXPECT_EQ(grid.FirstVisible(), 12);
  EXPECT_EQ(grid.FocusedIndex(), 1);
  EXPECT_FALSE(grid.MoveFocus(IconGridModel::Key::Right));
  EXPECT_FALSE(grid.SetFocusedIndex(2));  // only two on the last screenful

  // A larger viewport realigns the first visible item to the screenful of the focus.
  grid.SetViewport(4 * 160, 2 * 170);
  // Now 8 fit. The focus is on item 13, and 13 / 8 = 1, so the screenful starts at 8 and not at
  // the former 12.
  EXPECT_EQ(grid.FirstVisible(), 8);
  const auto rect = grid.ItemRect(13);
  ASSERT_TRUE(rect);
  // Item 13 is the sixth of its screenful, index 5: column 5 % 4 = 1 and row 5 / 4 = 1.
  EXPECT_EQ(rect->x, 5 % 4 * 160);
  EXPECT_EQ(rect->y, 170);
  EXPECT_EQ(grid.ItemAt(rect->x + 1, rect->y + 1), 13);
  // An item outside the visible screenful has no rectangle; 7 belongs to the one before.
  EXPECT_FALSE(grid.ItemRect(7));
  // Column 3 of row 1 would be item 8 + 7 = 15, but the last item is 13.
  EXPECT_EQ(grid.ItemAt(3 * 160 + 5, 175), -1);  // past the last item
}

}  // namespace
}  // namespace torqwin::core::testing
