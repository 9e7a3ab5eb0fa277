#include "core/online/store_model.h"

#include <gtest/gtest.h>

#include "core/online/online_names.h"
#include "core/settings/settings_store.h"
#include "online_test_support.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;
using test::DemoServer;
using test::TempFolder;

// The version must be the whole last word after its "V", with trailing blanks ignored. "3.1" is
// just the start of "3.10" and does not count, nor does a version followed by "beta". An empty
// version matches nothing, not even an empty line.
TEST(StoreVersionLine, NamesTheVersionAsItsLastWord) {
  EXPECT_TRUE(VersionLineNames("V10.20", "10.20"));
  EXPECT_TRUE(VersionLineNames("Alden diagnostic software V3.10 ", "3.10"));
  EXPECT_FALSE(VersionLineNames("Alden diagnostic software V3.10", "3.1"));
  EXPECT_FALSE(VersionLineNames("Alden diagnostic software V3.10", "3.100"));
  EXPECT_FALSE(VersionLineNames("V3.10 beta", "3.10"));
  EXPECT_FALSE(VersionLineNames("", ""));
}

// A copy of the demo program folder, its catalogue and the demo server's store.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string demo = std::string(TORQWIN_BUILD_DIR) + "/demo/";
    // Stops with a clear message when the demo folder is missing; the copies below would throw
    // instead.
    ASSERT_TRUE(fs::exists(demo + "LOGO/KORSA.BMP")) << "demo folder not built";
    fs::copy(demo + "Config.xml", home() + "Config.xml");
    fs::copy(demo + "LOGO", home() + "LOGO", fs::copy_options::recursive);
    fs::copy(demo + "SCAN", home() + "SCAN", fs::copy_options::recursive);
    // The catalogue was constructed with the address of this same settings store, so it is filled
    // before the scan.
    ASSERT_TRUE(Settings().Load(home() + "Config.xml"));
    CatalogueOptions options;
    options.programFolder = home();
    options.language = "EN";
    // Answers "EN" for whatever folder is asked about, so the languages found do not depend on the
    // folder.
    options.discoverLanguages = [](const std::string&, int) { return std::vector<std::string>{"EN"}; };
    catalogue_.SetOptions(options);
    catalogue_.RescanCatalogue();
    ASSERT_NE(server_.port(), 0);
  }
  std::string home() const { return folder_.path(); }
  std::vector<SoftwareRecord> offered() {
    ServerApi api(server_.config());
    auto records = api.GetSoftList("SN", "EN", 1);
    auto second = api.GetSoftList("SN", "EN", 2);
    records.insert(records.end(), second.begin(), second.end());
    return records;
  }
  // Passes events to the model until the end of the list is reported, or returns what has come so
  // far when 20 seconds bring nothing. The flag is or-ed so that later events in the same batch
  // cannot clear it, and an event is moved into the result last because it may not be read after
  // that.
  std::vector<PipelineEvent> run(const std::vector<DownloadItem>& items, StoreModel& store) {
    PipelineOptions options;
    options.server = server_.config();
    options.programFolder = home();
    pipeline_.Start(options, items);
    std::vector<PipelineEvent> all;
    bool ended = false;
    while (!ended && pipeline_.WaitForEvent(std::chrono::seconds(20))) {
      for (PipelineEvent& e : pipeline_.TakeEvents()) {
        store.OnEvent(e);
        ended |= e.code == kListDone;
        all.push_back(std::move(e));
      }
    }
    return all;
  }
  static std::vector<std::string> names(const std::vector<StoreRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.displayName + (r.installed ? " (Updated)" : ""));
    return out;
  }
  static bool listed(const VehicleCatalogue& catalogue, const std::string& make) {
    for (size_t i = 0; i < catalogue.VehicleCount(kSlotVehicle); ++i) {
      if (catalogue.Vehicle(kSlotVehicle, i)->make == make) return true;
    }
    return false;
  }

  // Members are destroyed in reverse order, so the pipeline goes before the server it loads from,
  // and the folder goes last.
  TempFolder folder_;
  VehicleCatalogue catalogue_{&Settings()};
  DemoServer server_;
  DownloadPipeline pipeline_;
};

TEST_F(StoreTest, OffersByCategoryWithNamesLogosAndInstalledVersions) {
  StoreModel store(catalogue_, home(), "EN");
  std::vector<SoftwareRecord> records = offered();
  // Both extra records copy a good one and change just the code, so the code alone must keep them
  // out of the rows: ".." cannot serve as a folder name, and "NONAME" has no display name.
  SoftwareRecord unsafe = records.front();
  unsafe.SoftwareCode = "..";
  records.push_back(unsafe);
  SoftwareRecord unnamed = records.front();
  unnamed.SoftwareCode = "NONAME";
  records.push_back(unnamed);
  store.Load(records);
  // The rows do not keep the server's order: its first record is DEMO, yet Alden leads here.
  EXPECT_EQ(names(store.Rows(0)), (std::vector<std::string>{"Alden (Updated)", "Demo car", "Korsa"}));
  EXPECT_EQ(names(store.Rows(1)), std::vector<std::string>{"Immobiliser"});
  EXPECT_EQ(names(store.Rows(2)), std::vector<std::string>{"Oil service reset (Updated)"});
  EXPECT_EQ(store.Rows(0)[0].status, kTextUpdated);
  EXPECT_FALSE(store.Selectable(0));
  EXPECT_TRUE(store.Selectable(1));
}

TEST_F(StoreTest, NothingSelectedAndDownloadAllOff) {
  StoreModel store(catalogue_, home(), "EN");
  store.Load(offered());
  uint32_t message = 0;
  EXPECT_TRUE(store.DownloadSelection(&message).empty());
  EXPECT_EQ(message, kTextNothingSelected);
  store.SetSelected(1, true);
  store.SetSelected(0, true);  // installed: not selectable
  EXPECT_EQ(store.Selection(), std::vector<int>{1});
  // Switching on selects every selectable row and starts them; switching off ends with the message.
  const auto items = store.ToggleDownloadAll(&message);
  // Row 0 is installed and stays out. So does Immobiliser, which is not installed but belongs to
  // category 1: the switch acts on the current category.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].row, 1);
  EXPECT_EQ(items[1].row, 2);
  // The rows count as waiting as soon as the items are handed out, before a pipeline has started.
  EXPECT_TRUE(store.Busy());
  EXPECT_EQ(store.Rows()[2].status, kTextWaiting);
  EXPECT_FALSE(store.Selectable(2));
}

TEST_F(StoreTest, InstallingAMakeListsItAfterTheRescanAndManagementDeletesIt) {
  StoreModel store(catalogue_, home(), "EN");
  store.Load(offered());
  ASSERT_FALSE(listed(catalogue_, "KORSA"));
  store.SetSelected(1, true);
  const auto items = store.DownloadOne(2);  // Korsa alone; Demo car stays selected
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(store.Selection(), std::vector<int>{1});
  run(items, store);
  EXPECT_FALSE(store.Busy());
  EXPECT_EQ(store.Rows()[2].status, kTextUpdateSuccessful);
  EXPECT_TRUE(store.Rows()[2].installed);
  // The model marks its row from the events, but the catalogue is merely flagged and does not list
  // the make until it is rescanned.
  EXPECT_TRUE(catalogue_.RescanNeeded());
  catalogue_.RescanCatalogue();
  EXPECT_TRUE(listed(catalogue_, "KORSA"));
  EXPECT_TRUE(fs::exists(home() + "SCAN/EUROPE/KORSA/EN/MAKER.exe"));

  // Listed again, it is "Updated".
  StoreModel again(catalogue_, home(), "EN");
  again.Load(offered());
  // A fresh model has seen no events, so this state has to come from what is installed.
  EXPECT_TRUE(again.Rows(0)[2].installed);

  ManagementModel management(catalogue_, home());
  management.Rebuild();
  const auto& vehicles = management.Vehicles(0);
  // Searched by make, because DeleteOne takes a position in this list.
  const auto korsa = std::find_if(vehicles.begin(), vehicles.end(), [](const auto& v) { return v.make == "KORSA"; });
  ASSERT_NE(korsa, vehicles.end());
  uint32_t message = 0;
  EXPECT_FALSE(management.DeleteSelected(&message));
  EXPECT_EQ(message, kTextSelectToDelete);
  EXPECT_TRUE(management.DeleteOne(static_cast<int>(korsa - vehicles.begin())));
  EXPECT_FALSE(fs::exists(home() + "SCAN/EUROPE/KORSA"));
  // Deleting updates the catalogue at once, with no rescan by the caller. The logo stays in place.
  EXPECT_FALSE(listed(catalogue_, "KORSA"));
  EXPECT_TRUE(fs::exists(home() + "LOGO/KORSA.BMP"));
}

// A run's outcome is there once it has ended, not before: the installed names and each failed
// one with its reason; a run ended with nothing finished (the screen left) leaves none, and the
// next run forgets the last one.
TEST_F(StoreTest, TheOutcomeOfARunIsThereOnceItHasEnded) {
  server_.setFaults(R"({"Scan_VEHICLE_DEMO_V1.10.7z":"notfound"})");
  StoreModel store(catalogue_, home(), "EN");
  store.Load(offered());
  EXPECT_FALSE(store.FinishedRun().has_value());
  store.SetSelected(1, true);
  store.SetSelected(2, true);
  const auto items = store.DownloadSelection(nullptr);
  ASSERT_EQ(items.size(), 2u);
  PipelineEvent installed;
  installed.code = kInstallDone;
  installed.row = 2;
  // One item done, the run still going: nothing to report yet.
  StoreModel partial(catalogue_, home(), "EN");
  partial.Load(offered());
  partial.DownloadOne(2);
  partial.OnEvent(installed);
  EXPECT_FALSE(partial.FinishedRun().has_value());

  run(items, store);
  ASSERT_FALSE(store.Busy());
  ASSERT_TRUE(store.FinishedRun().has_value());
  EXPECT_EQ(store.FinishedRun()->installed, std::vector<std::string>{"Korsa"});
  ASSERT_EQ(store.FinishedRun()->failed.size(), 1u);
  EXPECT_EQ(store.FinishedRun()->failed[0].first, "Demo car");
  EXPECT_NE(store.FinishedRun()->failed[0].second.find("404"), std::string::npos)
      << store.FinishedRun()->failed[0].second;

  // The next run starts: the last outcome is gone; ended before any item finished: none.
  ASSERT_EQ(store.DownloadOne(1).size(), 1u);
  EXPECT_FALSE(store.FinishedRun().has_value());
  PipelineEvent ended;
  ended.code = kWorkerEnded;
  EXPECT_TRUE(store.OnEvent(ended));
  EXPECT_FALSE(store.Busy());
  EXPECT_FALSE(store.FinishedRun().has_value());
}

TEST_F(StoreTest, DeletionNeverLeavesTheSoftwareTreeNorFollowsLinks) {
  TempFolder outside;
  test::WriteText(outside.path() + "keep.txt", "keep");
  // One link stands for a whole make folder, the other lies inside the make deleted below.
  // Deletion has to remove the inner link itself, not descend into its target.
  fs::create_directory_symlink(outside.path(), home() + "SCAN/EUROPE/LINKED");
  fs::create_directory_symlink(outside.path(), home() + "SCAN/EUROPE/ALDEN/EN/link");
  catalogue_.RescanCatalogue();
  ManagementModel management(catalogue_, home());
  management.Rebuild();
  const auto& vehicles = management.Vehicles(0);
  const auto alden = std::find_if(vehicles.begin(), vehicles.end(), [](const auto& v) { return v.make == "ALDEN"; });
  ASSERT_NE(alden, vehicles.end());
  management.SetSelected(static_cast<int>(alden - vehicles.begin()), true);
  // The message pointer may be null when the caller does not want the text.
  EXPECT_TRUE(management.DeleteSelected(nullptr));
  EXPECT_FALSE(fs::exists(home() + "SCAN/EUROPE/ALDEN"));
  EXPECT_EQ(test::ReadText(outside.path() + "keep.txt"), "keep");
}

}  // namespace
}  // namespace torqwin::core
