// The plain pages drawn as the diagnostic screens are, in the real main window at 1024 x 700 and
// 1920 x 1080: the sessions list of data management has list rows at least 40 px tall with the
// selection colour and finger-sized buttons; the feedback form sits under the accent title strip
// with nothing overlapping. Pictures of both are saved in build/<preset>/plain-page-shots/.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/channel/display_channel.h"
#include "core/screens/screen_table.h"
#include "core/sessions/session_file.h"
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
    frame = std::make_unique<CMainFrame>(box, CMainFrame::Options{false, GetParam()});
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
  EXPECT_EQ(test::LayoutFaults(frame.get()), std::vector<std::string>{});
  shot("feedback");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlainPagesTest, ::testing::Values(QSize(1024, 700), QSize(1920, 1080)),
                         [](const auto& size) {
                           return std::to_string(size.param.width()) + "x" + std::to_string(size.param.height());
                         });

}  // namespace
}  // namespace torqwin::ui
