// The plain pages drawn as the diagnostic screens are, in the real main window at 1024 x 700 and
// 1920 x 1080: the sessions list of data management has list rows at least 40 px tall with the
// selection colour and finger-sized buttons; the feedback form sits under the accent title strip
// with nothing overlapping; the link check's results are list rows with a status chip per result
// and its text grows on the large window; the VCI Connect page has the title strip. Pictures of both are saved in
// build/<preset>/plain-page-shots/.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/channel/display_channel.h"
#include "core/screens/screen_table.h"
#include "core/sessions/session_file.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/layout_check.h"
#include "ui/own_channel.h"
#include "ui/records/feedback_view.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/screens/data_manage_view.h"
#include "ui/scripted_message_box.h"
#include "ui/sessions/sessions_page.h"
#include "ui/setup/check_connect_dlg.h"
#include "ui/setup/setup_view.h"
#include "ui/support/link_check_page.h"
#include "ui/test_session.h"
#include "ui/wait_until.h"

namespace torqwin::ui {
namespace {

const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("i32b-ui-plain-"));

class PlainPagesTest : public ::testing::TestWithParam<QSize> {
 protected:
  PlainPagesTest() {
    core::DisplayChannel& channel = core::Display();
    if (!channel.HasSemaphore()) channel.CreateSemaphore();
    if (!channel.HasBuffer()) channel.CreateMapping("Tracmon");
  }
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    root = home.path().toStdString() + "/";
    platform::SetProgramFolder(root);
    core::CResAPI::SetLanguage("EN");
    frame = std::make_unique<CMainFrame>(torqwin::test::TestSession(), box, CMainFrame::Options{false, GetParam()});
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->SwitchScreen(286, true);
  }
  ~PlainPagesTest() override { core::Display().ReleaseChannel(); }

  // A recorded diagnosis of `name` on disk, as the session recorder leaves it.
  void writeSession(const std::string& name, int64_t timeMs) {
    const std::string folder = root + "Sessions/" + name + "/";
    ASSERT_TRUE(platform::CreateFolderPath(folder));
    core::SessionEvent start;
    start.kind = core::SessionEventKind::Start;
    start.timeMs = timeMs;
    start.fields = {{core::kSessionMake, "DEMO"}, {core::kSessionVehicle, name}};
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "events.jsonl", core::EncodeSessionEvent(start) + "\n"));
  }
  void shot(const char* name) {
    const std::string shots = std::string(TORQWIN_BUILD_DIR) + "/plain-page-shots/";
    std::filesystem::create_directories(shots);
    const QSize size = GetParam();
    QTest::qWait(50);
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(shots + std::to_string(size.width()) + "x" +
                                                          std::to_string(size.height()) + "-" + name + ".png")));
  }

  QTemporaryDir home;
  std::string root;
  test::ScriptedMessageBox box;
  std::unique_ptr<CMainFrame> frame;
};

// Most common colour in `r` of `image` (the row's background under its text).
QColor CommonColour(const QImage& image, const QRect& r) {
  std::map<QRgb, int> counts;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
  const auto best =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return best == counts.end() ? QColor() : QColor(best->first);
}

TEST_P(PlainPagesTest, TheSessionsListHasListRowsTheSelectionColourAndFingerSizedButtons) {
  writeSession("Car A", 1798977600000);
  writeSession("Car B", 1798977700000);
  ASSERT_EQ(frame->SwitchScreen(core::screen::kDataManagement, true), 1);
  auto* data = static_cast<CDataManageView*>(frame->view(core::screen::kDataManagement));
  const int entry = static_cast<int>(data->tabs()->labels().indexOf(QStringLiteral("Sessions")));
  ASSERT_GE(entry, 0);
  data->showEntry(entry);
  CSessionsPage* page = data->sessionsPage();
  ASSERT_EVENTUALLY(page->isVisible() && page->sessionList()->topLevelItemCount() == 2);
  QTreeWidget* list = page->sessionList();
  // A click on the second row chooses it: it is drawn in the selection colour, the first is not.
  const QRect first = list->visualItemRect(list->topLevelItem(0));
  const QRect second = list->visualItemRect(list->topLevelItem(1));
  EXPECT_GE(first.height(), look::kMinRowHeight);
  EXPECT_GE(second.height(), look::kMinRowHeight);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_TRUE(list->topLevelItem(1)->isSelected());
  QTest::mouseMove(frame.get(), QPoint(2, 2));  // no hover over the rows when they are looked at
  QApplication::processEvents();
  const QImage picture = list->viewport()->grab().toImage();
  // Right part of the row: past the texts, only the background (and the row's bottom line).
  const auto background = [&](const QRect& row) {
    return CommonColour(picture, QRect(row.right() - 60, row.center().y() - 3, 40, 7));
  };
  // The style shades a chosen row slightly from top to bottom: its colour is the selection colour
  // within a few steps, and the other row keeps the page colour.
  const auto near = [](const QColor& a, const QColor& b, int steps = 8) {
    return std::abs(a.red() - b.red()) <= steps && std::abs(a.green() - b.green()) <= steps &&
           std::abs(a.blue() - b.blue()) <= steps;
  };
  EXPECT_TRUE(near(background(second), theme::kSelection)) << background(second).name().toStdString();
  EXPECT_EQ(background(first), theme::kPage) << background(first).name().toStdString();
  // Its accent edge is drawn once, at the row's left end, not at every column.
  const QColor edge = picture.pixel(second.left() + 2, second.center().y());
  EXPECT_TRUE(near(edge, theme::kAccent, 24)) << edge.name().toStdString();
  const int secondColumn = list->header()->sectionPosition(1);
  const QColor inside = picture.pixel(secondColumn + 2, second.center().y());
  EXPECT_TRUE(near(inside, theme::kSelection)) << inside.name().toStdString();
  for (const char* name : {"sessionOpen", "sessionReport", "sessionCompare", "sessionDelete"}) {
    const auto* b = page->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_GE(b->height(), look::kTouchTarget) << name;
    EXPECT_GE(b->width(), look::kTouchTarget) << name;
  }
  EXPECT_EQ(test::LayoutFaults(frame.get()), std::vector<std::string>{});
  shot("data-sessions");
}

// Text pixel size that grows on the large window and keeps its size on the small one.
bool GrowsWithTheWindow(const QSize& window, int pixelSize, int base) {
  return window.height() >= 1080 ? pixelSize > base : pixelSize >= base;
}

TEST_P(PlainPagesTest, TheSessionTimelineHasListRowsAndTextAtTheWindowsScale) {
  writeSession("Car A", 1798977600000);
  ASSERT_EQ(frame->SwitchScreen(core::screen::kDataManagement, true), 1);
  auto* data = static_cast<CDataManageView*>(frame->view(core::screen::kDataManagement));
  const int entry = static_cast<int>(data->tabs()->labels().indexOf(QStringLiteral("Sessions")));
  ASSERT_GE(entry, 0);
  data->showEntry(entry);
  CSessionsPage* page = data->sessionsPage();
  ASSERT_EVENTUALLY(page->isVisible() && page->sessionList()->topLevelItemCount() == 1);
  EXPECT_TRUE(GrowsWithTheWindow(GetParam(), page->sessionList()->font().pixelSize(), 17));
  page->openTimeline(0);
  ASSERT_EVENTUALLY(page->timelineShown() && page->timeline()->isVisible() &&
                    page->timeline()->topLevelItemCount() > 0);
  QTreeWidget* timeline = page->timeline();
  EXPECT_TRUE(GrowsWithTheWindow(GetParam(), timeline->font().pixelSize(), 17)) << timeline->font().pixelSize();
  const auto* heading = page->findChild<QLabel*>(QStringLiteral("timelineHeading"));
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(GrowsWithTheWindow(GetParam(), heading->font().pixelSize(), 16)) << heading->font().pixelSize();
  EXPECT_GE(timeline->visualItemRect(timeline->topLevelItem(0)).height(), look::kMinRowHeight);
  // The time is shown whole in its column: the text, the rows' padding (12 px a side), the chosen
  // row's 6 px edge and the style's own text margins.
  const QString time = timeline->topLevelItem(0)->text(0);
  EXPECT_LE(timeline->fontMetrics().horizontalAdvance(time) + 24 + 6 + 12, timeline->columnWidth(0))
      << time.toStdString();
  EXPECT_EQ(test::LayoutFaults(frame.get()), std::vector<std::string>{});
  shot("session-timeline");
}

TEST_P(PlainPagesTest, TheFeedbackFormSitsUnderTheTitleStrip) {
  ASSERT_EQ(frame->SwitchScreen(core::screen::kFeedback, true), 1);
  auto* view = static_cast<CFeedbackView*>(frame->view(core::screen::kFeedback));
  ASSERT_TRUE(view->isVisible());
  QApplication::processEvents();
  const QImage picture = view->grab().toImage();
  // The accent mark and the title at the left of the strip, the form below it.
  EXPECT_EQ(QColor(picture.pixel(2, CFeedbackView::kHeaderHeight / 2)), theme::kAccent);
  EXPECT_EQ(QColor(picture.pixel(view->width() / 2, CFeedbackView::kHeaderHeight - 1)), theme::kLine);
  QWidget* subject = view->field(core::FeedbackField::Subject);
  ASSERT_NE(subject, nullptr);
  EXPECT_GE(subject->mapTo(view, QPoint(0, 0)).y(), CFeedbackView::kHeaderHeight);
  for (int id : {CFeedbackView::kSubmit, CFeedbackView::kClean}) {
    QPushButton* b = view->button(id);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(view->rect().contains(QRect(b->mapTo(view, QPoint(0, 0)), b->size()))) << id;
  }
  // Every field a finger's height, whole inside the page, none over another.
  std::vector<QWidget*> fields;
  for (QLineEdit* edit : view->findChildren<QLineEdit*>()) {
    if (edit->isVisible() && edit->parentWidget() != nullptr && !edit->parentWidget()->inherits("QComboBox"))
      fields.push_back(edit);
  }
  fields.push_back(view->findChild<QWidget*>(QStringLiteral("vehicle")));
  ASSERT_EQ(fields.size(), 9u);  // subject, vehicle, five of the vehicle, email, attachments
  for (size_t i = 0; i < fields.size(); ++i) {
    QWidget* f = fields[i];
    SCOPED_TRACE(f->objectName().toStdString());
    EXPECT_GE(f->height(), look::kTouchTarget);
    const QRect r(f->mapTo(view, QPoint(0, 0)), f->size());
    EXPECT_TRUE(view->rect().contains(r));
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(r.intersects(QRect(fields[j]->mapTo(view, QPoint(0, 0)), fields[j]->size())))
          << fields[j]->objectName().toStdString();
  }
  EXPECT_EQ(test::LayoutFaults(frame.get()), std::vector<std::string>{});
  shot("feedback");
}

// A finished link check with one row of each result.
core::LinkReport FourResults() {
  core::LinkReport report;
  report.time = "2027-01-03 16:20:05 UTC";
  report.checks = {{"Serial device", core::CheckStatus::Pass, "/dev/ttyUSB0 is there", ""},
                   {"ModemManager", core::CheckStatus::Warning, "ModemManager runs", "Stop it while diagnosing"},
                   {"VCI answers", core::CheckStatus::Failure, "no answer in 1300 ms", "Check the cable"},
                   {"Loader version", core::CheckStatus::Skipped, "not reached", ""}};
  return report;
}

TEST_P(PlainPagesTest, TheLinkCheckResultsAreListRowsWithAChipPerResult) {
  ASSERT_EQ(frame->SwitchScreen(core::screen::kSettings, true), 1);
  auto* setup = static_cast<CSetupView*>(frame->view(core::screen::kSettings));
  setup->selectEntry(core::SetupEntry::LinkCheck);
  LinkCheckPage* page = setup->linkCheckPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EVENTUALLY(page->isVisible());
  page->showReport(FourResults());
  QTreeWidget* list = page->resultList();
  ASSERT_EVENTUALLY(list->isVisible() && list->topLevelItemCount() == 4);
  QTest::mouseMove(frame.get(), QPoint(2, 2));
  QApplication::processEvents();
  // Text follows the window's height: larger at 1920 x 1080 than the 1024 x 700 sizes.
  const auto grows = [&](int pixelSize, int base) { return GrowsWithTheWindow(GetParam(), pixelSize, base); };
  EXPECT_TRUE(grows(list->font().pixelSize(), 17)) << list->font().pixelSize();
  EXPECT_TRUE(grows(page->statusLabel()->font().pixelSize(), 15)) << page->statusLabel()->font().pixelSize();
  EXPECT_TRUE(grows(page->reportView()->font().pixelSize(), 14)) << page->reportView()->font().pixelSize();
  // The settings side list too, with rows of at least 40 px.
  EXPECT_TRUE(grows(setup->sideList()->font().pixelSize(), 17)) << setup->sideList()->font().pixelSize();
  EXPECT_GE(setup->sideList()->visualItemRect(setup->sideList()->item(0)).height(), look::kMinRowHeight);
  EXPECT_GE(page->checkButton()->height(), look::kTouchTarget);
  EXPECT_GE(page->checkButton()->width(), look::kTouchTarget);
  // Each result is a row at least 40 px tall whose chip has the result's colour (and its word).
  const QImage picture = list->viewport()->grab().toImage();
  const look::Status expected[4] = {look::Status::Ok, look::Status::Warning, look::Status::Fault, look::Status::Stored};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const QRect row = list->visualItemRect(list->topLevelItem(r));
    EXPECT_GE(row.height(), look::kMinRowHeight);
    const QRect chipCell(row.left() + 14, row.center().y() - 2, list->columnWidth(0) - 40, 5);
    const QColor chip = CommonColour(picture, chipCell.intersected(picture.rect()));
    EXPECT_EQ(chip, look::statusColour(expected[r])) << chip.name().toStdString();
    for (int other = 0; other < 4; ++other) {
      if (other != r) {
        EXPECT_NE(chip, look::statusColour(expected[other]));
      }
    }
    EXPECT_FALSE(list->topLevelItem(r)->text(0).isEmpty());  // the word, not the colour alone
  }
  EXPECT_EQ(test::LayoutFaults(frame.get()), std::vector<std::string>{});
  shot("link-check-report");
}

TEST_P(PlainPagesTest, TheVciConnectPageHasTheTitleStrip) {
  // A stored VCI serial number: the page shows its table and legend.
  ASSERT_TRUE(platform::WriteFileAtomically(root + "Config.xml", "<?xml version=\"1.0\"?>\n<CONFIG/>\n"));
  ASSERT_TRUE(core::LoadSettings(root + "Config.xml"));
  ASSERT_TRUE(core::WriteSettingString("COMMON\\LOGIN", "SERIALNO", "TQ12345678"));
  ASSERT_EQ(frame->SwitchScreen(core::screen::kSettings, true), 1);
  auto* setup = static_cast<CSetupView*>(frame->view(core::screen::kSettings));
  setup->selectEntry(core::SetupEntry::VciConnect);
  CCheckConnectDlg* page = setup->checkConnectPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EVENTUALLY(page->isVisible());
  QApplication::processEvents();
  const QImage picture = page->grab().toImage();
  EXPECT_EQ(QColor(picture.pixel(2, CCheckConnectDlg::kHeaderHeight / 2)), theme::kAccent);
  EXPECT_EQ(QColor(picture.pixel(page->width() / 2, CCheckConnectDlg::kHeaderHeight - 1)), theme::kLine);
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (w->isVisible() && w->parentWidget() == page) {
      EXPECT_GE(w->geometry().top(), CCheckConnectDlg::kHeaderHeight) << w->metaObject()->className();
    }
  }
  // The legend names each state with its chip: red not found, amber in range, green connected.
  const look::Status legend[] = {look::Status::Fault, look::Status::Warning, look::Status::Ok};
  ASSERT_EQ(page->legendChips().size(), std::size(legend));
  for (size_t i = 0; i < std::size(legend); ++i) {
    QWidget* chip = page->legendChips()[i];
    SCOPED_TRACE(chip->accessibleName().toStdString());
    EXPECT_TRUE(chip->isVisible());
    EXPECT_GE(chip->height(), look::kMinRowHeight);
    const QImage drawn = chip->grab().toImage();
    EXPECT_EQ(CommonColour(drawn, QRect(2, drawn.height() / 2 - 2, chip->sizeHint().width() - 4, 5)),
              look::statusColour(legend[i]));
  }
  EXPECT_EQ(test::LayoutFaults(frame.get()), std::vector<std::string>{});
  shot("vci-connect");
}

// A settings page: the title strip with the entry's name, its choices drawn as list rows a
// finger can hit, the chosen one in the selection colour with the accent edge.
TEST_P(PlainPagesTest, SettingsChoicesAreRowsUnderTheTitleStrip) {
  ASSERT_EQ(frame->SwitchScreen(core::screen::kSettings, true), 1);
  auto* setup = static_cast<CSetupView*>(frame->view(core::screen::kSettings));
  setup->selectEntry(core::SetupEntry::WindowSize);
  QApplication::processEvents();
  auto* small = setup->findChild<QAbstractButton*>(QStringLiteral("TextSize0"));  // only on this page
  ASSERT_NE(small, nullptr);
  QWidget* page = small->parentWidget();
  ASSERT_TRUE(page->isVisible());
  const QImage strip = page->grab().toImage();
  EXPECT_EQ(QColor(strip.pixel(2, 24)), theme::kAccent);
  std::vector<QAbstractButton*> choices;
  for (const char* name : {"1093", "1094", "TextSize0", "TextSize1", "TextSize2"})
    choices.push_back(page->findChild<QAbstractButton*>(QString::fromLatin1(name)));
  for (QAbstractButton* choice : choices) {
    ASSERT_NE(choice, nullptr);
    SCOPED_TRACE(choice->objectName().toStdString());
    EXPECT_GE(choice->height(), look::kTouchTarget);
    EXPECT_GE(choice->width(), look::kTouchTarget);
    EXPECT_GE(choice->mapTo(page, QPoint(0, 0)).y(), 48);  // under the strip
    const QImage drawn = choice->grab().toImage();
    const QColor body = CommonColour(drawn, QRect(drawn.width() - 20, 4, 10, drawn.height() - 8));
    EXPECT_EQ(body, choice->isChecked() ? theme::kSelection : theme::kPage);
    if (choice->isChecked()) EXPECT_EQ(QColor(drawn.pixel(2, drawn.height() / 2)), theme::kAccent);
  }
  // A click chooses: the row takes the selection colour.
  QAbstractButton* window = choices[1];
  ASSERT_FALSE(window->isChecked());
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() - 10, window->height() / 2));
  EXPECT_TRUE(window->isChecked());
  const QImage chosen = window->grab().toImage();
  EXPECT_EQ(CommonColour(chosen, QRect(chosen.width() - 20, 4, 10, chosen.height() - 8)), theme::kSelection);
  EXPECT_EQ(test::LayoutFaults(frame.get()), std::vector<std::string>{});
  shot("settings-window-size");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlainPagesTest, ::testing::Values(QSize(1024, 700), QSize(1920, 1080)),
                         [](const auto& size) {
                           return std::to_string(size.param.width()) + "x" + std::to_string(size.param.height());
                         });

}  // namespace
}  // namespace torqwin::ui
