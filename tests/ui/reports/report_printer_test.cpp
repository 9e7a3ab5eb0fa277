// The real Qt painter writes PDF files; poppler's tools read them back as a reader would.
#include "ui/reports/report_printer.h"

#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/common/request_codes.h"
#include "core/records/workshop_info.h"
#include "core/screens/fake_channel.h"
#include "core/screens/navigation_trail.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/fake_frame.h"
#include "ui/reports/pdf_readback.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/rds_view.h"
#include "ui/scripted_message_box.h"
#include "ui/widgets/multi_ctrl.h"

namespace fs = std::filesystem;

namespace torqwin::ui {
namespace {

using test::PdfImageSizes;
using test::PdfPageCount;
using test::PdfText;

// Builds a three-column report with numbered rows: row 0 is P1000, and with 200 rows the last is
// P1199 with the text "Trouble code number 199". With 0 rows the headings remain, which the
// empty-list test relies on. Pictures are left for the caller to add.
core::ReportContent dtcReport(int rows) {
  core::ReportContent content;
  content.title = "DTC";
  content.headings = {"DTC", "Description", "Status"};
  for (int i = 0; i < rows; ++i)
    content.rows.push_back({"P" + std::to_string(1000 + i), "Trouble code number " + std::to_string(i), "Current"});
  return content;
}

// Gives each test a program folder with settings, workshop values and a vehicle title, since the
// saved report takes its place and its page header from them. box_ is declared before printer_
// because printer_ is constructed with it; members are destroyed in reverse, so box_ also outlives
// the printer.
class ReportPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in folders of their
    // own.
    home_ = fs::temp_directory_path() / ("reports-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A kept folder can carry the same name once a process id comes round again, and old reports
    // in it would upset the file counts.
    fs::remove_all(home_);
    fs::create_directories(home_);
    platform::SetProgramFolder(home_.string() + "/");
    ASSERT_TRUE(platform::WriteFileAtomically((home_ / "Config.xml").string(), "<Config/>"));
    ASSERT_TRUE(core::Settings().Load((home_ / "Config.xml").string()));
    // The values are paired with core::kWorkshopKeys by position, so their order must follow the
    // keys. Two are left empty; the page checks look for the first and the last.
    const core::WorkshopValues workshop{"Acme Motors", "", "555-0100", "", "desk@acme.example"};
    for (size_t i = 0; i < workshop.size(); ++i)
      core::Settings().WriteString(core::kWorkshopSection, core::kWorkshopKeys[i], workshop[i]);
    core::SetVehicleTitle("Demo car");
  }
  void TearDown() override {
    // Any non-empty KEEP_REPORTS keeps the folder, so the PDFs can be opened after the run; a
    // variable set to nothing counts as not set.
    if (qEnvironmentVariableIsEmpty("KEEP_REPORTS")) fs::remove_all(home_);
  }

  fs::path home_;
  test::ScriptedMessageBox box_;
  // The callback supplies the menu trail. With the vehicle title in front and each "->" turned
  // into " / ", it is expected on the page as "Path: Demo car / Engine / Read codes".
  ReportPrinter printer_{nullptr, box_, [] { return std::string("Engine->Read codes"); }};
};

TEST_F(ReportPrinterTest, SavedPdfHasEveryPageNumberedWithHeaderAndPath) {
  std::string path;
  ASSERT_EQ(printer_.SaveReportPdf(dtcReport(200), &path), core::ReportResult::Done);
  EXPECT_EQ(fs::path(path).parent_path(), home_ / "Report");
  // The part before the title differs from save to save, so just the ending is compared; the blank
  // in the pattern separates the two.
  EXPECT_NE(fs::path(path).filename().string().find(" DTC.pdf"), std::string::npos) << path;
  ASSERT_EQ(box_.texts.size(), 1u);
  EXPECT_NE(box_.texts[0].find(path), std::string::npos) << "the technician is told where the file is";

  const int pages = PdfPageCount(path);
  // At least three pages make sure the loop below also meets a middle page, not just a first and a
  // last one.
  ASSERT_GT(pages, 2);
  const QString text = PdfText(path);
  // pdftotext ends every page with a form feed, so three pages split into four pieces, the last
  // one empty. Skipping empty pieces makes the count match the page count.
  const QStringList pageTexts = text.split(QChar('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pageTexts.size(), pages);
  for (int i = 0; i < pages; ++i) {
    SCOPED_TRACE(i);
    const QString& page = pageTexts[i];
    // The text extractor guesses blanks from glyph distances; the number is compared without them.
    EXPECT_TRUE(QString(page).remove(QChar(' ')).contains(QStringLiteral("-%1-").arg(i + 1)));
    EXPECT_TRUE(page.contains(QStringLiteral("Path: Demo car / Engine / Read codes")));
    EXPECT_TRUE(page.contains(QStringLiteral("Acme Motors")));
    EXPECT_TRUE(page.contains(QStringLiteral("desk@acme.example")));
    // The column headings have to be repeated on each page, not just above the first rows.
    EXPECT_TRUE(page.contains(QStringLiteral("Description")));
  }
  // Numbers are written without leading zeros, so "number 0" can match row 0 alone. Together with
  // row 199 this shows that neither end of the table was cut off.
  EXPECT_TRUE(text.contains(QStringLiteral("Trouble code number 0")));
  EXPECT_TRUE(text.contains(QStringLiteral("Trouble code number 199")));

  // A picture of the first page, to look at.
  const QString shot = QStringLiteral(TORQWIN_BUILD_DIR "/report-page");
  // Renders page 1 at 60 dpi outside home_, so the picture survives TearDown. The result is
  // ignored: a failure here does not fail the test.
  test::RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QString::fromStdString(path), shot});
}

TEST_F(ReportPrinterTest, EmptyListAndHugeCellsPrint) {
  std::string path;
  // A list without rows is still a valid report: one page that shows the headings.
  ASSERT_EQ(printer_.SaveReportPdf(dtcReport(0), &path), core::ReportResult::Done);
  EXPECT_EQ(PdfPageCount(path), 1);
  EXPECT_TRUE(PdfText(path).contains(QStringLiteral("Description")));

  core::ReportContent huge = dtcReport(0);
  // The phrase has 14 characters, so the loop stops after 72 rounds at 1008, and each cell below
  // takes the first 1000 of them.
  std::string words;
  while (words.size() < 1000) words += "sensor value, ";
  // The layout's own test covers several such columns; one is enough to show the painter ends.
  for (int i = 0; i < 300; ++i) huge.rows.push_back({std::to_string(i), words.substr(0, 1000), "x"});
  std::string second;
  ASSERT_EQ(printer_.SaveReportPdf(huge, &second), core::ReportResult::Done);
  // Both reports have the title "DTC" and may be saved within the same moment, yet the first must
  // not be overwritten.
  EXPECT_NE(second, path) << "a second report gets its own file";
  EXPECT_GT(PdfPageCount(second), 10);
}

TEST_F(ReportPrinterTest, PicturesArePrintedAfterTheTable) {
  QImage graph(400, 120, QImage::Format_RGB32);
  graph.fill(Qt::white);
  // A report picture is held as encoded file bytes, not as a QImage, so the graph is written as
  // PNG into memory first.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  graph.save(&buffer, "PNG");
  core::ReportContent content = dtcReport(3);
  content.title = "Live Data";
  content.pictures.push_back({png.toStdString()});
  // These bytes cannot be decoded as an image. The report must still be saved, without the picture
  // and without its caption.
  content.pictures.push_back({"not a picture", "Broken graph"});
  std::string path;
  ASSERT_EQ(printer_.SaveReportPdf(content, &path), core::ReportResult::Done);
  const auto images = PdfImageSizes(path);
  // Finding exactly 400 x 120 shows that the picture was embedded at its own pixel size. Searching
  // the list leaves room for other images in the PDF.
  EXPECT_NE(std::find(images.begin(), images.end(), std::pair{400, 120}), images.end());
  EXPECT_FALSE(PdfText(path).contains(QStringLiteral("Broken graph"))) << "what is no picture is left out";
}

// The files of a folder, by name.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // With an error code, a missing folder gives an empty list instead of an exception. The names
  // are sorted because directory order is unspecified.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ReportPrinterTest, AnyTitleStaysInsideTheReportFolderAndNoPartIsLeft) {
  core::ReportContent content = dtcReport(2);
  // Used as a path, this title would climb two levels from Report, to a place beside home_, which
  // is why both possible "outside" folders are checked below.
  content.title = "../../outside/x..";
  std::string path;
  ASSERT_EQ(printer_.SaveReportPdf(content, &path), core::ReportResult::Done);
  EXPECT_EQ(fs::path(path).parent_path(), home_ / "Report");
  EXPECT_FALSE(fs::exists(home_ / "outside"));
  EXPECT_FALSE(fs::exists(home_.parent_path() / "outside"));
  const std::string name = fs::path(path).filename().string();
  // Guards the substr below, which throws when its start lies past the end of the name.
  ASSERT_GT(name.size(), 16u);
  // The first 15 characters vary and are skipped. In the rest each slash has become an underscore
  // and the dots at the end are gone: "../../outside/x.." gives ".._.._outside_x".
  EXPECT_EQ(name.substr(15), " .._.._outside_x.pdf");
  EXPECT_EQ(filesIn(home_ / "Report"), std::vector<std::string>{name}) << "only the finished report is there";
  EXPECT_EQ(PdfPageCount(path), 1);
}

TEST_F(ReportPrinterTest, SaveThatCannotWriteSaysSo) {
  // A plain file holding the name "Report" keeps the folder from being created, whatever rights
  // the user running the test has.
  ASSERT_TRUE(platform::WriteFileAtomically((home_ / "Report").string(), "a file where the folder should be"));
  std::string path = "untouched";
  EXPECT_EQ(printer_.SaveReportPdf(dtcReport(2), &path), core::ReportResult::Failed);
  // The caller's path is written on success alone; a failed save leaves the old value in place.
  EXPECT_EQ(path, "untouched");
  ASSERT_EQ(box_.texts.size(), 1u);
  EXPECT_NE(box_.texts[0].find("could not be saved"), std::string::npos);
}

// The four outcomes share one printer and one message box, so the messages add up: none after
// Cancel, one after the missing printer, two after the refusal, and still two after the successful
// print.
TEST_F(ReportPrinterTest, PrintDialogOutcomes) {
  // Cancel: nothing printed, nothing said.
  int dialogs = 0;
  printer_.setPrintDialog([&](QPrinter&, QWidget*) {
    ++dialogs;
    return ReportPrinter::DialogResult::Cancel;
  });
  EXPECT_EQ(printer_.PrintReport(dtcReport(5)), core::ReportResult::Cancelled);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(box_.texts.empty());

  // No printer installed: the message of the system.
  printer_.setPrintDialog([](QPrinter&, QWidget*) { return ReportPrinter::DialogResult::NoPrinter; });
  EXPECT_EQ(printer_.PrintReport(dtcReport(5)), core::ReportResult::Failed);
  ASSERT_EQ(box_.texts.size(), 1u);
  EXPECT_EQ(box_.texts[0], "No default printer was found, or the printer was not installed!");

  // The print system refuses the document: a message, not silence.
  const std::string refused = (home_ / "missing-folder" / "out.pdf").string();
  // The stub plays the user's part by setting up the QPrinter it is handed. The folder in this
  // path is never created, so the output file cannot be opened.
  printer_.setPrintDialog([&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(refused));
    return ReportPrinter::DialogResult::Print;
  });
  EXPECT_EQ(printer_.PrintReport(dtcReport(5)), core::ReportResult::Failed);
  ASSERT_EQ(box_.texts.size(), 2u);
  EXPECT_NE(box_.texts[1].find("was not printed"), std::string::npos);

  // Accepted: the pages reach the printer (a PDF printer here).
  const std::string printed = (home_ / "printed.pdf").string();
  printer_.setPrintDialog([&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed));
    return ReportPrinter::DialogResult::Print;
  });
  EXPECT_EQ(printer_.PrintReport(dtcReport(60)), core::ReportResult::Done);
  EXPECT_EQ(box_.texts.size(), 2u);
  // Sixty rows do not fit on one page, so this also covers a page break on the print path.
  EXPECT_GE(PdfPageCount(printed), 2);
  EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("Path: Demo car / Engine / Read codes")));
}

// Command 3005 on the trouble-code and live-data screens: the screen's table reaches the report
// printer, read back from the PDF the print dialog chose.
class ScreenPrintTest : public ReportPrinterTest {
 protected:
  void SetUp() override {
    ReportPrinterTest::SetUp();
    // Clears the last bytes of the buffer, from 0xFFFC on, so that no key is waiting when a screen
    // starts.
    std::fill(channel_.bytes.begin() + 0xFFFC, channel_.bytes.end(), uint8_t{0});
    frame_.printer = &printer_;
    // The stub reads cancel_ when it is called, so a test can change the answer between two
    // commands without setting a new dialog.
    printer_.setPrintDialog([this](QPrinter& printer, QWidget*) {
      ++dialogs_;
      if (cancel_) return ReportPrinter::DialogResult::Cancel;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf()));
      return ReportPrinter::DialogResult::Print;
    });
  }
  std::string pdf() const { return (home_ / "printed.pdf").string(); }
  void request(uint8_t code, const std::vector<uint8_t>& payload) {
    channel_.Request(code, payload);
    // Set after Request has filled the buffer, so this flag stands whatever Request put there, and
    // before the view loads it.
    channel_.bytes[3] = 0x80;
  }

  // The channel and the frame belong to the fixture, so they outlive the views that the tests
  // create on their stack and that refer to them.
  core::test::FakeChannel channel_;
  test::FakeFrame frame_;
  int dialogs_ = 0;
  bool cancel_ = false;
};

std::vector<uint8_t> TroubleCodes() {
  std::vector<uint8_t> p;
  // The count must match the strings below, three for each code: code, description, status. The
  // first code has an empty status, so a blank cell is covered too.
  core::test::AppendU16(p, 2);
  core::test::AppendString(p, "Engine");
  for (const char* s : {"P0100", "Air mass sensor circuit", "", "P0300", "Cylinder 1 misses", "Stored"})
    core::test::AppendString(p, s);
  return p;
}

// What the report of TroubleCodes() shows.
const char* const kTroubleCodeReport[] = {"DTC",
                                          "Description",
                                          "Status",
                                          "P0100",
                                          "Air mass sensor circuit",
                                          "P0300",
                                          "Cylinder 1 misses",
                                          "Stored",
                                          "Path: Demo car / Engine / Read codes",
                                          "Acme Motors"};

TEST_F(ScreenPrintTest, TroubleCodesPrintTheirTableAsDtcReport) {
  CDtcView view(&frame_, channel_);
  frame_.activate(&view);
  request(core::request::kTroubleCodes, TroubleCodes());
  view.LoadRequest();
  // The table is parsed from the event loop after LoadRequest returns; without this wait the print
  // command would not be available yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.parsePending(); }, 5000));
  ASSERT_TRUE(view.isCommandEnabled(3005));
  view.onCommand(3005);
  EXPECT_EQ(dialogs_, 1);
  const QString text = PdfText(pdf());
  for (const char* s : kTroubleCodeReport)
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
  // Printing answers nothing: the program still waits for the user's choice.
  EXPECT_EQ(channel_.releases, 0);
  EXPECT_TRUE(box_.texts.empty());
}

TEST_F(ScreenPrintTest, TroubleCodesSaveTheSameReportAsPdfWithoutADialog) {
  CDtcView view(&frame_, channel_);
  frame_.activate(&view);
  request(core::request::kTroubleCodes, TroubleCodes());
  view.LoadRequest();
  // Offered with Print: not before the table is drawn.
  EXPECT_FALSE(view.isCommandEnabled(cmd::kSavePdf));
  // Sent although it is disabled: the view itself must ignore the command, so no Report folder
  // appears.
  view.onCommand(cmd::kSavePdf);
  EXPECT_FALSE(fs::exists(home_ / "Report"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.parsePending(); }, 5000));
  ASSERT_TRUE(view.isCommandEnabled(cmd::kSavePdf));
  view.onCommand(cmd::kSavePdf);
  EXPECT_EQ(dialogs_, 0);
  const auto files = filesIn(home_ / "Report");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find(" DTC.pdf"), std::string::npos) << files[0];
  const std::string path = (home_ / "Report" / files[0]).string();
  ASSERT_EQ(box_.texts.size(), 1u);
  EXPECT_NE(box_.texts[0].find(path), std::string::npos) << "the technician is told where the file went";
  const QString text = PdfText(path);
  for (const char* s : kTroubleCodeReport)
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
  EXPECT_EQ(channel_.releases, 0) << "saving answers nothing to the diagnostic program";
}

std::vector<uint8_t> EngineData(int speed) {
  // Two leading bytes, the number of items, an empty string and the title come first, then name,
  // value and unit for each item. Just the speed changes between calls, so repeated requests feed
  // one graph.
  std::vector<uint8_t> p{0, 0};
  core::test::AppendU16(p, 2);
  core::test::AppendString(p, "");
  core::test::AppendString(p, "Engine data");
  for (const std::string& s : {std::string("Engine speed"), std::to_string(speed), std::string("rpm"),
                               std::string("Coolant temperature"), std::string("87"), std::string("degC")})
    core::test::AppendString(p, s);
  return p;
}

TEST_F(ScreenPrintTest, LiveDataReportCarriesTheGraphsShownOnScreen) {
  CRdsView view(&frame_, channel_);
  frame_.activate(&view);
  request(core::request::kLiveData, EngineData(800));
  view.LoadRequest();
  // Selects the row through the model in place of a click; the wave command then graphs the
  // selected row, and row 1 stays without a graph.
  view.model().SelectRow(0);
  view.onCommand(CRdsView::kWave);
  ASSERT_TRUE(view.model().IsGraphed(0));
  ASSERT_FALSE(view.model().IsGraphed(1));
  // The 800 already on screen counts as the first point, so these three make four. The last one,
  // 820, is the value the saved table must show.
  for (int speed : {850, 900, 820}) {
    request(core::request::kLiveData, EngineData(speed));
    view.LoadRequest();
  }
  ASSERT_EQ(view.model().Graph(0)->Points().size(), 4u);
  // One picture per graph shown, drawn as on screen at three times its size.
  const std::pair graph{3 * view.list()->width(), 3 * view.model().Graph(0)->Height()};
  auto graphsIn = [&](const std::string& pdf) {
    const auto sizes = PdfImageSizes(pdf);
    return std::count(sizes.begin(), sizes.end(), graph);
  };

  ASSERT_TRUE(view.isCommandEnabled(cmd::kSavePdf));
  view.onCommand(cmd::kSavePdf);
  const auto files = filesIn(home_ / "Report");
  ASSERT_EQ(files.size(), 1u);
  const std::string saved = (home_ / "Report" / files[0]).string();
  EXPECT_EQ(graphsIn(saved), 1);
  const QString text = PdfText(saved);
  EXPECT_TRUE(text.contains(QStringLiteral("Engine speed (rpm)"))) << "the graph's caption\n" << text.toStdString();
  // The coolant row is still in the table, but there its name and unit stand in separate cells.
  // The form with brackets belongs to a graph's caption, so its absence shows that no picture was
  // added.
  EXPECT_FALSE(text.contains(QStringLiteral("Coolant temperature (degC)"))) << "no graph, no picture";
  EXPECT_TRUE(text.contains(QStringLiteral("820")));

  // The printed report carries it as well.
  view.onCommand(3005);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(graphsIn(pdf()), 1);
}

TEST_F(ScreenPrintTest, LiveDataPrintsNamesValuesAndUnitsAndCancelPrintsNothing) {
  CRdsView view(&frame_, channel_);
  frame_.activate(&view);
  std::vector<uint8_t> p{0, 0};
  core::test::AppendU16(p, 2);
  core::test::AppendString(p, "");
  core::test::AppendString(p, "Engine data");
  for (const char* s : {"Engine speed", "812", "rpm", "Coolant temperature", "87", "degC"})
    core::test::AppendString(p, s);
  request(core::request::kLiveData, p);
  view.LoadRequest();
  ASSERT_TRUE(view.isCommandEnabled(3005));
  // Cancelling comes first, while no PDF exists yet, so the missing file proves that nothing was
  // printed.
  cancel_ = true;
  view.onCommand(3005);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_FALSE(fs::exists(pdf()));
  cancel_ = false;
  view.onCommand(3005);
  EXPECT_EQ(dialogs_, 2);
  const QString text = PdfText(pdf());
  for (const char* s : {"Live Data", "Engine speed", "812", "rpm", "Coolant temperature", "87", "degC"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
  EXPECT_TRUE(box_.texts.empty());
}

TEST_F(ScreenPrintTest, WithoutAPrinterTheCommandStaysDisabled) {
  // Taken away before the view is created, so the screen never sees a printer.
  frame_.printer = nullptr;
  CDtcView dtc(&frame_, channel_);
  frame_.activate(&dtc);
  request(core::request::kTroubleCodes, TroubleCodes());
  dtc.LoadRequest();
  // Waiting for the table rules out the other reason for disabled commands, a list that is not
  // drawn yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dtc.parsePending(); }, 5000));
  EXPECT_FALSE(dtc.isCommandEnabled(3005));
  EXPECT_FALSE(dtc.isCommandEnabled(cmd::kSavePdf));
  // Both commands are sent in spite of being disabled and must end quietly: no dialog, no folder,
  // no message.
  dtc.onCommand(3005);
  dtc.onCommand(cmd::kSavePdf);
  EXPECT_EQ(dialogs_, 0);
  EXPECT_FALSE(fs::exists(home_ / "Report"));
  EXPECT_TRUE(box_.texts.empty());
}

}  // namespace
}  // namespace torqwin::ui
