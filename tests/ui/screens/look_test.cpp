// The shell's look measured as a person checks it, in the real main window at 1024 x 700 and
// 1920 x 1080: status chips in the colour of their status, the one focus mark on the focused
// row and button, the focus row's whole text readable, finger-sized targets, nothing
// overlapping, text that grows with the window, and bottom-bar commands that keep their place.
#include "ui/resources/look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "core/channel/display_channel.h"
#include "core/common/request_codes.h"
#include "core/screens/fake_channel.h"
#include "core/screens/screen_table.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/base/diag_view.h"
#include "ui/display_request.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/layout_check.h"
#include "ui/own_channel.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/graph_painter.h"
#include "ui/screens/live_requests.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/short_test_view.h"
#include "ui/scripted_message_box.h"
#include "ui/test_session.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("i32-ui-look-"));

using core::test::AppendString;
using core::test::AppendU16;

const char* const kLongDescription =
    "Mass or volume air flow sensor circuit range or performance problem, signal implausible against throttle "
    "position and engine speed at idle and part load";

struct Code {
  const char* code;
  const char* text;
  const char* state;
  look::Status status;
};
const Code kCodes[] = {
    {"P0100", kLongDescription, "Current", look::Status::Fault},
    {"P0171", "System too lean", "Pending", look::Status::Warning},
    {"P0300", "Random misfire", "Stored", look::Status::Stored},
    {"U0100", "Lost communication", "Intermittent", look::Status::Fault},
};

std::vector<uint8_t> TroubleCodes() {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(std::size(kCodes)));
  AppendString(p, "Engine");
  for (const Code& c : kCodes) {
    AppendString(p, c.code);
    AppendString(p, c.text);
    AppendString(p, c.state);
  }
  return p;
}

// The colour a person expects of each status (red, amber, grey, green, blue).
QColor Expected(look::Status status) {
  switch (status) {
    case look::Status::Fault: return theme::kFault;
    case look::Status::Warning: return theme::kWarning;
    case look::Status::Stored: return theme::kStored;
    case look::Status::Ok: return theme::kOk;
    case look::Status::Running: return theme::kRunning;
    default: return theme::kText;
  }
}

// How many pixels of `image` inside `r` have exactly `colour`.
int CountColour(const QImage& image, const QRect& r, const QColor& colour) {
  int n = 0;
  const QRgb want = colour.rgb();
  for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y) {
    for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
      n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF) ? 1 : 0;
  }
  return n;
}

class LookTest : public ::testing::TestWithParam<QSize> {
 protected:
  LookTest() : frame(torqwin::test::TestSession(), box, CMainFrame::Options{false, GetParam()}) {
    test::OpenDisplayChannel();
    frame.show();
    frame.SwitchScreen(286, true);
  }
  ~LookTest() override { core::Display().ReleaseChannel(); }

  void Dispatch(uint8_t code, int screen, const std::vector<uint8_t>& payload, uint8_t flag = 0) {
    ASSERT_TRUE(test::PutRequest(code, payload, flag));
    frame.SwitchScreen(screen, true);
    frame.LoadRequest(screen);
  }

  CDtcView* ShowTroubleCodes() {
    Dispatch(core::request::kTroubleCodes, core::screen::kDtc, TroubleCodes(), 0x80);
    auto* view = static_cast<CDtcView*>(frame.view(core::screen::kDtc));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->parsePending(); }, 5000));
    QApplication::processEvents();
    return view;
  }

  test::ScriptedMessageBox box;
  CMainFrame frame;
};

TEST_P(LookTest, TroubleCodeStatesShowChipsOfTheirColourAndTheCountStandsInTheTitle) {
  CDtcView* view = ShowTroubleCodes();
  CMultiCtrl* list = view->list();
  ASSERT_EQ(list->RowCount(), static_cast<int>(std::size(kCodes)));
  EXPECT_EQ(frame.guide()->title(), QStringLiteral("Engine (4)"));
  const QImage image = list->grab().toImage();
  const QColor all[] = {theme::kFault, theme::kWarning, theme::kStored, theme::kOk, theme::kRunning};
  for (int row = 0; row < list->RowCount(); ++row) {
    SCOPED_TRACE(kCodes[row].state);
    const QRect cell = list->cellRect(row, 2);
    ASSERT_FALSE(cell.isEmpty());
    const QColor expected = Expected(kCodes[row].status);
    EXPECT_EQ(look::statusColour(kCodes[row].status), expected);
    // A chip: a solid body of its status colour ...
    EXPECT_GT(CountColour(image, cell, expected), 300);
    // ... and no other status colour in the cell.
    for (const QColor& other : all) {
      if (other != expected) EXPECT_EQ(CountColour(image, cell, other), 0) << other.name().toStdString();
    }
    // The code and description columns stay plain.
    EXPECT_EQ(CountColour(image, list->cellRect(row, 0), expected), 0);
  }
}

TEST_P(LookTest, TheFocusRowCarriesTheSolidAccentMarkAndItsWholeTextStandsInTheStrip) {
  CDtcView* view = ShowTroubleCodes();
  CMultiCtrl* list = view->list();
  list->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000));
  for (int focus : {0, 1}) {
    SCOPED_TRACE(focus);
    if (focus == 1) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), focus);
    const QImage image = list->grab().toImage();
    // A solid line: the whole top edge of the focus row (away from its rounded corners) is accent.
    const QRect r = list->rowRect(focus);
    const QRect edge(r.left() + 8, r.top() + 1, r.width() - 16, 1);
    EXPECT_EQ(CountColour(image, edge, theme::kAccent), edge.width());
    const QRect other = list->rowRect(1 - focus);
    EXPECT_EQ(CountColour(image, QRect(other.left() + 8, other.top() + 1, other.width() - 16, 1), theme::kAccent), 0);
    // The cut description is read whole in the strip under the rows, which no row covers.
    const QRect strip = list->detailRect();
    ASSERT_FALSE(strip.isEmpty());
    EXPECT_TRUE(list->rect().contains(strip));
    for (int row = list->FirstRowOfPage(); row < list->FirstRowOfPage() + list->list().RowsOnPage(); ++row)
      EXPECT_FALSE(list->rowRect(row).intersects(strip)) << row;
    EXPECT_TRUE(list->rowFullText(focus).contains(QString::fromLatin1(kCodes[focus].text)));
    EXPECT_TRUE(list->rowFullText(focus).contains(QString::fromLatin1(kCodes[focus].state)));
  }
  const QFontMetrics fm(list->font());
  EXPECT_GT(fm.horizontalAdvance(QString::fromLatin1(kLongDescription)), list->cellRect(0, 1).width())
      << "the description must be cut in its cell for this check to mean anything";
}

TEST_P(LookTest, TargetsAreFingerSizedRowsTallEnoughAndNothingOverlaps) {
  ShowTroubleCodes();
  for (const std::string& fault : test::LayoutFaults(&frame)) ADD_FAILURE() << fault;
  int checked = 0;
  for (QAbstractButton* b : frame.findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->isEnabled() || b->window() != &frame) continue;
    ++checked;
    EXPECT_GE(b->width(), look::kTouchTarget) << test::LayoutName(b) << " " << b->text().toStdString();
    EXPECT_GE(b->height(), look::kTouchTarget) << test::LayoutName(b) << " " << b->text().toStdString();
  }
  EXPECT_GT(checked, 15);  // the top bar, the middle-left bar and the bottom bar at least
  EXPECT_GE(static_cast<CDtcView*>(frame.view(core::screen::kDtc))->list()->rowHeight(), look::kMinRowHeight);
}

// Every screen as it opens: whatever a finger can press is at least 44 x 44.
TEST_P(LookTest, EveryScreenOffersOnlyFingerSizedTargets) {
  const int screens[] = {286, 131, 136, 137, 138, 158, 159, 160, 161, 162, 164, 165, 166, 167, 168,
                         295, 305, 445, 446, 476, 491, 492, 493, 494, 505, 506, 510, 515, 520, 525};
  for (int id : screens) {
    if (frame.view(id) == nullptr) continue;
    frame.SwitchScreen(id, true);
    QApplication::processEvents();
    for (QAbstractButton* b : frame.findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || !b->isEnabled() || b->window() != &frame) continue;
      const QRect shown = test::VisibleRectIn(b, &frame);
      if (shown.isEmpty()) continue;
      EXPECT_TRUE(b->width() >= look::kTouchTarget && b->height() >= look::kTouchTarget)
          << "screen " << id << ": " << test::LayoutName(b) << " \"" << b->text().toStdString() << "\" is "
          << b->width() << " x " << b->height();
    }
  }
}

// A question opens with its first answer visibly focused, also when the switch shows the screen
// only after the request is loaded.
TEST_P(LookTest, AMessageOpensWithItsFirstAnswerFocused) {
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  std::vector<uint8_t> p;
  AppendU16(p, 4);  // Yes and No
  AppendString(p, "End the diagnosis of this vehicle?");
  AppendString(p, "Demo");
  Dispatch(core::request::kMessageScreen, 164, p);
  SkinButton* yes = frame.buttonBar()->GetButton(3012);
  ASSERT_NE(yes, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.focusWidget() == yes; }, 2000))
      << (frame.focusWidget() ? test::LayoutName(frame.focusWidget()) : std::string("no focus"));
  EXPECT_TRUE(yes->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return yes->hasFocus(); }, 2000));
  // The mark is drawn: the button's top edge, away from its rounded corners, is accent.
  const QImage image = yes->grab().toImage();
  EXPECT_GE(CountColour(image, QRect(12, 1, yes->width() - 24, 1), theme::kAccent), yes->width() - 24);
}

// The quick test opens on a visible focus row; a fault is red, OK green, a running check blue,
// and the toggle's Stop stands out while the test runs.
TEST_P(LookTest, TheQuickTestOpensOnAFocusRowWithAResultChipPerRow) {
  frame.activateWindow();
  const std::pair<const char*, look::Status> rows[] = {{"2 trouble codes", look::Status::Fault},
                                                       {"OK", look::Status::Ok},
                                                       {"Checking ...", look::Status::Running},
                                                       {"-", look::Status::None}};
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(std::size(rows)));
  AppendString(p, "Quick test: running");
  AppendU16(p, 1);  // the toggle, on
  int n = 0;
  for (const auto& [result, status] : rows) {
    AppendString(p, "System " + std::to_string(++n));
    AppendString(p, result);
  }
  Dispatch(core::request::kQuickTest, core::screen::kQuickTest, p);
  auto* view = static_cast<CShortTestView*>(frame.view(core::screen::kQuickTest));
  CMultiCtrl* list = view->list();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000));
  ASSERT_EQ(list->RowCount(), static_cast<int>(std::size(rows)));
  const QImage image = list->grab().toImage();
  for (int row = 0; row < list->RowCount(); ++row) {
    SCOPED_TRACE(rows[row].first);
    const QColor expected = Expected(rows[row].second);
    if (rows[row].second == look::Status::None)
      EXPECT_EQ(CountColour(image, list->cellRect(row, 1), theme::kFault), 0);
    else
      EXPECT_GT(CountColour(image, list->cellRect(row, 1), expected), 300);
  }
  const QRect r = list->rowRect(list->currentRow());
  EXPECT_EQ(CountColour(image, QRect(r.left() + 8, r.top() + 1, r.width() - 16, 1), theme::kAccent), r.width() - 16);
  SkinButton* toggle = frame.buttonBar()->GetButton(3017);
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->emphasised());
}

// Live data and the actuator test open on a visible current row: the list has the focus and its
// focus row carries the mark, before any click or key.
TEST_P(LookTest, LiveDataAndTheActuatorTestOpenOnAVisibleFocusRow) {
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  std::vector<uint8_t> actuator;
  AppendU16(actuator, 2);  // Start and Stop
  AppendString(actuator, "Fuel pump");
  for (int button = 0; button < 2; ++button) actuator.insert(actuator.end(), {0, 0, 0, 0, 0, 0, 0});
  actuator.push_back(0);  // key mode
  AppendU16(actuator, 2);
  for (const char* s : {"Fuel pump", "ON", "", "Fuel pressure", "349.0", "kPa"}) AppendString(actuator, s);
  AppendString(actuator, "");
  struct Case {
    const char* name;
    uint8_t code;
    int screen;
    uint8_t flag;
    std::vector<uint8_t> payload;
  };
  const Case cases[] = {
      {"live data", 20, core::screen::kLiveData, 0x80, LiveText(3, 0)},
      {"actuator, mailbox mode", 30, core::screen::kActuatorTest, 0x80, actuator},
      {"actuator, wait mode", 30, core::screen::kActuatorTest, 0x8F, actuator},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.SwitchScreen(core::screen::kMenu, true);  // from another screen, as the program goes
    Dispatch(c.code, c.screen, c.payload, c.flag);
    CMultiCtrl* list = static_cast<CDiagView*>(frame.view(c.screen))->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000))
        << (frame.focusWidget() ? test::LayoutName(frame.focusWidget()) : std::string("no focus"));
    ASSERT_GE(list->currentRow(), 0);
    const QImage image = list->grab().toImage();
    const QRect r = list->rowRect(list->currentRow());
    EXPECT_EQ(CountColour(image, QRect(r.left() + 8, r.top() + 1, r.width() - 16, 1), theme::kAccent), r.width() - 16);
  }
}

// A live-data graph takes the page's free height (at least 160 pixels at scale 1) without
// moving a row off the page, and once refreshes have arrived over time it carries a time axis
// counted back from the newest value ("0 s", "-1 s") under its base line.
TEST_P(LookTest, TheLiveDataGraphTakesTheFreeHeightAndHasATimeAxis) {
  frame.activateWindow();
  Dispatch(20, core::screen::kLiveData, LiveText(3, 0), 0x80);
  auto* view = static_cast<CRdsView*>(frame.view(core::screen::kLiveData));
  CMultiCtrl* list = view->list();
  ASSERT_EQ(list->list().RowsOnPage(), 3);
  const int plainHeight = list->rowRect(0).height();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 2000));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_F8);  // the graph button, by its function key
  ASSERT_NE(view->model().Graph(1), nullptr);
  EXPECT_TRUE(list->hasFocus()) << (frame.focusWidget() ? test::LayoutName(frame.focusWidget()) : std::string("none"));
  for (int tick = 1; tick <= 6; ++tick) {  // refreshes 50 ms apart
    QTest::qWait(50);
    Dispatch(20, core::screen::kLiveData, LiveText(3, tick * 7), 0x80);
  }
  list->syncPageCapacity();
  QApplication::processEvents();
  EXPECT_EQ(list->list().RowsOnPage(), 3);  // the same rows on the page
  const QRect graphed = list->rowRect(1);
  EXPECT_GE(graphed.height() - plainHeight, look::scaled(kGraphMinHeight));
  // The free height: the last row ends at the bottom of the rows' room.
  EXPECT_GE(list->rowRect(2).bottom(), list->height() - 2 - list->rowHeight());
  EXPECT_EQ(list->rowRect(2).height(), plainHeight);
  // Every value brought its arrival time: the axis has its "0 s" at the newest point.
  const core::InlineGraph* graph = view->model().Graph(1);
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(graph->Points().size(), 7u);
  for (const core::GraphPoint& point : graph->Points()) EXPECT_GE(point.atMs, 0);
  const auto marks = core::GraphTimeMarks(*graph, graphTimeMarkSpacing(look::scaled(12)));
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.front().secondsAgo, 0);
  EXPECT_EQ(marks.front().x, graph->Points().back().x);
}

// The time axis as drawn: a tick under the base line at every mark, none between them.
TEST(LookGraphTest, TheTimeAxisHasATickUnderTheBaseLineAtEveryMark) {
  core::InlineGraph graph;
  for (int i = 0; i < 31; ++i) graph.AddPoint(std::to_string(i % 7), 1000, 105, 250 * i);  // 7.5 s, 32 px a second
  const auto marks = core::GraphTimeMarks(graph, graphTimeMarkSpacing(12));
  ASSERT_EQ(marks.size(), 4u);  // 0, -2, -4 and -6 s
  EXPECT_EQ(marks[1].secondsAgo, 2);
  QImage image(1000, 200, QImage::Format_RGB32);
  image.fill(theme::kPage);
  {
    QPainter p(&image);
    paintInlineGraph(p, graph, image.rect(), 12);
  }
  const int base = 200 - 1 - 4 - (QFontMetrics(UiFonts::sized(12)).height() + 2);
  for (const core::GraphTimeMark& mark : marks) {
    SCOPED_TRACE(mark.secondsAgo);
    EXPECT_EQ(CountColour(image, QRect(mark.x, base + 1, 1, 3), theme::kText), 3);
  }
  EXPECT_EQ(CountColour(image, QRect((marks[0].x + marks[1].x) / 2, base + 1, 1, 3), theme::kText), 0);
}

// The bars around the screens grow with the window as the lists do (and keep their size at
// 1024 x 700); the bottom bar's build text stands whole beside or under the busy mark, clear of
// every button.
TEST_P(LookTest, TheBarsGrowWithTheWindowAndTheBuildTextStandsWhole) {
  ShowTroubleCodes();  // the standard diagnostic set: all seven common commands
  CBottomBar* bottom = frame.bottomBar();
  bottom->setStatusText(QStringLiteral("Build Jan  3 2027 18:28:44"));
  const bool large = GetParam().height() >= 1000;
  const auto grown = [&](int size, int base) {
    if (large)
      EXPECT_GE(size, base * 13 / 10);
    else
      EXPECT_EQ(size, base);
  };
  grown(frame.topBar()->height(), 64);
  grown(bottom->height(), 64);
  grown(frame.guide()->height(), 52);
  grown(frame.middleLeftBar()->width(), 112);
  ASSERT_NE(bottom->button(3001), nullptr);
  grown(bottom->button(3001)->height(), 52);
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "diagnosis running" : "no diagnosis");
    bottom->setBusy(busy);
    const CBottomBar::StatusLayout layout = bottom->statusLayout();
    EXPECT_EQ(layout.badge.isNull(), !busy);
    EXPECT_LE(QFontMetrics(layout.font).horizontalAdvance(bottom->statusText()), layout.text.width());
    EXPECT_TRUE(bottom->rect().contains(layout.text));
    EXPECT_FALSE(layout.text.intersects(layout.badge));
    for (SkinButton* b : bottom->findChildren<SkinButton*>()) {
      if (b->isVisible()) {
        EXPECT_FALSE(b->geometry().intersects(layout.text)) << b->text().toStdString();
        EXPECT_FALSE(b->geometry().intersects(layout.badge)) << b->text().toStdString();
      }
    }
  }
  for (const std::string& fault : test::LayoutFaults(&frame)) ADD_FAILURE() << fault;
}

TEST_P(LookTest, BackAndOkKeepTheirPlaceAndCommandsNotOfferedShowDisabled) {
  ShowTroubleCodes();  // the standard diagnostic set
  CBottomBar* bottom = frame.bottomBar();
  ASSERT_NE(bottom->button(3001), nullptr);
  ASSERT_NE(bottom->button(3004), nullptr);
  const QPoint back = bottom->button(3001)->pos();
  const QPoint ok = bottom->button(3004)->pos();
  EXPECT_FALSE(bottom->vacantSlot(3001)->isVisible());
  frame.SwitchScreen(core::screen::kSettings, true);  // Back, PgUp, PgDn and OK, asked in another order
  ASSERT_NE(bottom->button(3001), nullptr);
  EXPECT_EQ(bottom->button(3001)->pos(), back);
  EXPECT_EQ(bottom->button(3004)->pos(), ok);
  // Print is not offered here: its place shows it disabled, and Tab does not stop on it.
  EXPECT_EQ(bottom->button(3005), nullptr);
  SkinButton* print = bottom->vacantSlot(3005);
  ASSERT_NE(print, nullptr);
  EXPECT_TRUE(print->isVisible());
  EXPECT_FALSE(print->isEnabled());
  EXPECT_EQ(print->focusPolicy(), Qt::NoFocus);
  for (SkinButton* b : bottom->findChildren<SkinButton*>()) {
    if (b == print || !b->isVisible()) continue;
    EXPECT_FALSE(b->geometry().intersects(print->geometry())) << b->text().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LookTest, ::testing::Values(QSize(1024, 700), QSize(1920, 1080)), [](const auto& info) {
  return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
});

// Larger windows show larger text and rows, not only wider tables.
TEST(LookScaleTest, TextAndRowsGrowWithTheWindowHeightAndTheTextSizeSetting) {
  EXPECT_DOUBLE_EQ(look::scaleFor(700, look::kTextSizeNormal), 1.0);
  EXPECT_DOUBLE_EQ(look::scaleFor(600, look::kTextSizeNormal), 1.0);  // never smaller than the 1024 x 700 look
  EXPECT_GT(look::scaleFor(1080, look::kTextSizeNormal), 1.3);
  EXPECT_DOUBLE_EQ(look::scaleFor(2160, look::kTextSizeNormal), look::scaleFor(1000 * 2, look::kTextSizeNormal));
  EXPECT_LT(look::scaleFor(700, look::kTextSizeSmall), 1.0);
  EXPECT_GT(look::scaleFor(700, look::kTextSizeLarge), 1.0);

  test::ScriptedMessageBox box;
  int fontAt[2] = {0, 0};
  int rowAt[2] = {0, 0};
  const QSize sizes[] = {QSize(1024, 700), QSize(1920, 1080)};
  for (int i = 0; i < 2; ++i) {
    CMainFrame frame(torqwin::test::TestSession(), box, CMainFrame::Options{false, sizes[i]});
    frame.show();
    frame.SwitchScreen(core::screen::kDtc, true);
    auto* list = static_cast<CDtcView*>(frame.view(core::screen::kDtc))->list();
    list->syncPageCapacity();
    fontAt[i] = list->font().pixelSize();
    rowAt[i] = list->rowHeight();
  }
  EXPECT_GT(fontAt[1], fontAt[0] * 13 / 10);
  EXPECT_GT(rowAt[1], rowAt[0] * 13 / 10);
}

// What each chip says, at the edges of what the diagnostic programs write.
TEST(LookStatusTest, StatesAndResultsAreClassifiedAsATechnicianReadsThem) {
  const std::pair<const char*, look::Status> dtc[] = {
      {"Current", look::Status::Fault}, {"intermittent", look::Status::Fault},
      {"Active", look::Status::Fault},  {"Pending", look::Status::Warning},
      {"Stored", look::Status::Stored}, {"History", look::Status::Stored},
      {"", look::Status::None},         {"  ", look::Status::None},
      {"0x2F", look::Status::Stored},
  };
  for (const auto& [text, status] : dtc) EXPECT_EQ(look::dtcStatus(QString::fromLatin1(text)), status) << text;
  const std::pair<const char*, look::Status> results[] = {
      {"OK", look::Status::Ok},
      {"ok", look::Status::Ok},
      {"No faults", look::Status::Ok},
      {"0 trouble codes", look::Status::Ok},
      {"1 trouble code", look::Status::Fault},
      {"2 trouble codes", look::Status::Fault},
      {"10 trouble codes", look::Status::Fault},
      {"Fault", look::Status::Fault},
      {"Checking ...", look::Status::Running},
      {"ON", look::Status::Running},
      {"OFF", look::Status::None},
      {"Not fitted", look::Status::None},
      {"-", look::Status::None},
      {"", look::Status::None},
      {"12.5", look::Status::None},
  };
  for (const auto& [text, status] : results) EXPECT_EQ(look::resultStatus(QString::fromLatin1(text)), status) << text;
}

}  // namespace
}  // namespace torqwin::ui
