// The main page's tiles that lead to a screen or a program of their own, in the real main frame:
// the manuals screen with a stub viewer in the program folder, the trouble-code lookup and the
// dictionary started from their tiles (stub programs record where they were started), and the
// real lookup programs run over the demo program folder.
#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "core/common/command_ids.h"
#include "core/screens/screen_table.h"
#include "ui/catalogue/icon_grid.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/frame/bars.h"
#include "ui/launch/manual_view.h"
#include "ui/screens/main_page_view.h"

namespace torqwin::test {
namespace {

constexpr int kWaitMs = 20000;  // an upper bound for a slow machine, never a pause

class TilesTest : public ShellFixture {
 protected:
  // An executable script in the program folder.
  void script(const std::string& name, const std::string& body) {
    write(name, "#!/bin/sh\n" + body);
    ::chmod((folder_ + name).c_str(), 0755);
  }
  // A program that writes its working folder, its argument count and the viewer's hand-over
  // file into `record` (renamed into place, so a reader never sees half of it); with `stay` it
  // then runs until it is ended.
  void recordingProgram(const std::string& name, const std::string& record, bool stay) {
    script(name, "{ pwd; echo \"args:$#\"; cat \"" + folder_ + "tools/pdf/PDFINFO.txt\" 2>/dev/null; } > '" + folder_ +
                     record + ".tmp'\nmv '" + folder_ + record + ".tmp' '" + folder_ + record + "'\n" +
                     (stay ? "exec sleep 60\n" : ""));
  }
  // Waits for a file to appear (the other process writes it) and returns its lines.
  std::vector<std::string> waitForRecord(const std::string& record) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!platform::FileExists(folder_ + record) && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string bytes;
    platform::ReadWholeFile(folder_ + record, bytes);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t end = bytes.find('\n', start);
      lines.push_back(bytes.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }
};

TEST_F(TilesTest, ManualsScreenListsTheMakesWithAManualAndOpensTheViewer) {
  auto makes = europe(3);  // ALDEN, BORVA, CASTEL
  makes.push_back({"ASIA", "HOKU", "Hoku"});
  install(makes);
  write("SCAN/EUROPE/BORVA/EN/BORVA_EN.pdf", "%PDF-1.4\n");
  write("SCAN/ASIA/HOKU/EN/hoku_en.pdf", "%PDF-1.4\n");        // found without regard to case
  write("SCAN/EUROPE/CASTEL/DE/CASTEL_DE.pdf", "%PDF-1.4\n");  // another language: not this user's
  recordingProgram("tools/pdf/pdfreader.exe", "viewer.txt", true);
  core::Catalogue().RescanCatalogue();

  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(core::screen::kMainPage, true);
  auto* main = static_cast<ui::CMainPageView*>(frame.view(core::screen::kMainPage));
  ASSERT_NE(main->tile(core::cmd::kManual), nullptr);
  main->tile(core::cmd::kManual)->click();
  ASSERT_EQ(frame.GetCurrentScreenId(), core::screen::kManual);
  auto* view = static_cast<ui::CManualView*>(frame.view(core::screen::kManual));

  // Borva in Europe and Hoku in Asia; Alden and Castel have no manual in English.
  EXPECT_EQ(view->tabs()->labels(), (QStringList{"Europe", "Asia"}));
  ASSERT_EQ(view->model().Pages().size(), 2u);
  ASSERT_EQ(view->model().Pages()[0].buttons.size(), 1u);
  EXPECT_EQ(view->model().Pages()[0].buttons[0].make, "BORVA");
  EXPECT_EQ(view->model().Pages()[1].buttons[0].make, "HOKU");
  EXPECT_TRUE(view->grid()->isVisible());
  EXPECT_EQ(view->windowTitle(), "Manual---Europe");

  // Enter on the focused make opens its manual in the program folder's viewer.
  view->grid()->setFocus();
  QTest::keyClick(view->grid(), Qt::Key_Return);
  const auto record = waitForRecord("viewer.txt");
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[1], "args:0");
  EXPECT_EQ(record[2], folder_ + "SCAN/EUROPE/BORVA/EN/BORVA_EN.pdf");
  EXPECT_TRUE(view->model().ViewerOpen());

  // The second page by the page column; its make opens there.
  view->showPage(1);
  EXPECT_EQ(view->windowTitle(), "Manual---Asia");
  EXPECT_EQ(view->model().ManualPath(1, 0), folder_ + "SCAN/ASIA/HOKU/EN/hoku_en.pdf");

  // Exit from this screen closes the viewer it opened.
  box_.answers = {1};
  frame.exitProgram();
  EXPECT_FALSE(view->model().ViewerOpen());
}

TEST_F(TilesTest, WithoutAnyManualTheScreenSaysSoAndEscapeGoesHome) {
  install(europe(2));
  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(core::screen::kManual, true);
  auto* view = static_cast<ui::CManualView*>(frame.view(core::screen::kManual));
  EXPECT_TRUE(view->model().Pages().empty());
  EXPECT_FALSE(view->grid()->isVisible());
  EXPECT_TRUE(view->emptyLabel()->isVisible());
  EXPECT_EQ(view->emptyLabel()->text(), "No manual is installed.");
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(frame.GetCurrentScreenId(), core::screen::kMainPage);
}

TEST_F(TilesTest, TheLookupProgramsStartFromTheirTilesInTheProgramFolder) {
  install(europe(1));
  recordingProgram("tools/DataTroubleCode/DTCQuery.exe", "dtc.txt", false);
  recordingProgram("tools/Dictionary/Dictionary.exe", "dictionary.txt", false);
  ui::CMainFrame& frame = makeFrame();
  frame.SwitchScreen(core::screen::kMainPage, true);
  auto* main = static_cast<ui::CMainPageView*>(frame.view(core::screen::kMainPage));

  main->tile(core::cmd::kDtcQuery)->click();
  auto record = waitForRecord("dtc.txt");
  ASSERT_GE(record.size(), 2u);
  EXPECT_EQ(record[0] + "/", folder_);  // the program folder is its working folder
  EXPECT_EQ(record[1], "args:0");

  // The dictionary is a top-bar entry.
  frame.SwitchScreen(core::screen::kVehicleSelection, true);
  ASSERT_NE(frame.topBar()->entry(core::cmd::kDictionary), nullptr);
  frame.topBar()->entry(core::cmd::kDictionary)->click();
  record = waitForRecord("dictionary.txt");
  ASSERT_GE(record.size(), 2u);
  EXPECT_EQ(record[0] + "/", folder_);
  EXPECT_TRUE(box_.texts.empty());
}

// The real programs, as installed in the demo program folder, in a process of their own.
struct ProgramRun {
  int exitCode = -1;
  QStringList lines;
};
ProgramRun runProgram(const char* program, const QStringList& args) {
  QProcess process;
  process.start(QString::fromUtf8(program), args);
  ProgramRun run;
  if (!process.waitForFinished(kWaitMs)) return run;
  run.exitCode = process.exitCode();
  run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  return run;
}

TEST(LookupProgramsTest, TroubleCodeLookupFindsCodesInEveryMakeOfTheDemoFolder) {
  const QStringList home = {"--home", TORQWIN_DEMO_DIR};
  ProgramRun run = runProgram(TORQWIN_DTC_QUERY, home + QStringList{"--print", "p0101"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.lines.size(), 6);  // Alden in EN and DE, the demo car in EN, FR, JP and RU
  EXPECT_TRUE(run.lines.contains("Demo car\tEN\tP0101\tMass or volume air flow circuit range/performance"));
  EXPECT_TRUE(run.lines.contains(
      QString::fromUtf8("Demo car\tRU\tP0101\tЦепь датчика расхода воздуха: выход за диапазон/характеристика")));
  EXPECT_TRUE(run.lines.contains("Alden\tDE\tP0101\tLuftmassenmesser Signal unplausibel"));

  run = runProgram(TORQWIN_DTC_QUERY, home + QStringList{"--print", "P9999"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.lines.isEmpty());
}

TEST(LookupProgramsTest, DictionaryShowsATermInEveryInstalledLanguage) {
  const ProgramRun run = runProgram(TORQWIN_DICTIONARY, {"--home", TORQWIN_DEMO_DIR, "--print", "Handbuch"});
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_GE(run.lines.size(), 2);
  EXPECT_EQ(run.lines[0], "id\tEN\tCZ\tDE\tFR\tIT\tJP\tPL\tPT\tRU\tSP\tTR");
  EXPECT_EQ(
      run.lines[1],
      "0x10090007\tManual\tP\u0159\u00EDru\u010Dka\tHandbuch\tManuel\tManuale\t\u30DE\u30CB\u30E5\u30A2\u30EB\t"
      "Instrukcja\tManual\t\u0420\u0443\u043A\u043E\u0432\u043E\u0434\u0441\u0442\u0432\u043E\tManual\tK\u0131lavuz");
}

}  // namespace
}  // namespace torqwin::test
