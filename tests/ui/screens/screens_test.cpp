// The menu and message views inside the real main window, driven as a person would: requests
// are written into the display buffer as the dispatcher leaves them, the test clicks and types,
// and the answer bytes and the release of the channel are checked.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

#include "core/channel/display_channel.h"
#include "core/common/request_codes.h"
#include "core/screens/fake_channel.h"
#include "core/screens/navigation_trail.h"
#include "core/texts/res_api.h"
#include "platform/named_semaphore.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/display_request.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/layout_check.h"
#include "ui/own_channel.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/input_view.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/screens/mult_select_view.h"
#include "ui/screens/picture_view.h"
#include "ui/screens/select_file_view.h"
#include "ui/screens/short_test_view.h"
#include "ui/screens/st_view.h"
#include "ui/screens/ver_view.h"
#include "ui/scripted_message_box.h"
#include "ui/setup/setup_view.h"
#include "ui/test_session.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// Registered while globals are initialised, so googletest sets it up before the first test runs.
// googletest takes ownership of the environment, so nothing here deletes it; the constant exists
// to give the registration call a place at namespace scope.
const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("h3-ui-screens-"));

using core::test::AppendString;
using core::test::AppendU16;
// Builds the body of a menu request: the selection, a zero word, the item count, an empty title,
// then the items in order. The count has 16 bits and has to match the strings that follow, which
// is why MalformedMenuShowsWhatIsPresent writes its bytes by hand instead of calling this.
std::vector<uint8_t> Menu(const std::vector<std::string>& items, uint16_t selection = 0xFFFF) {
  std::vector<uint8_t> p;
  AppendU16(p, selection);
  AppendU16(p, 0);
  AppendU16(p, static_cast<uint16_t>(items.size()));
  AppendString(p, "");
  for (const auto& item : items) AppendString(p, item);
  return p;
}
// Type first, then text, then title. With the default empty title the view falls back to its own
// "Prompt message" caption, which MessageButtonsAnswer checks.
std::vector<uint8_t> Message(uint16_t type, const std::string& text, const std::string& title = "") {
  std::vector<uint8_t> p;
  AppendU16(p, type);
  AppendString(p, text);
  AppendString(p, title);
  return p;
}
// Labels count from 1 while rows count from 0, so "Item 3" is row 2. A count of zero gives an
// empty list.
std::vector<std::string> Numbered(int n, const std::string& prefix = "Item ") {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back(prefix + std::to_string(i + 1));
  return items;
}

// Fixture with a real main window and an open display channel for each test. box is declared
// before frame because frame's constructor is handed it: members are built in declaration order
// and destroyed in reverse, so the message box outlives the window.
class ScreensTest : public ::testing::Test {
 protected:
  // The channel is opened before the window is shown and switched, the trail is cleared so that
  // the guide path starts empty, and screen 286 becomes the starting point that each test leaves
  // through Dispatch.
  explicit ScreensTest(QSize size = QSize(1024, 700))
      : frame(torqwin::test::TestSession(), box, CMainFrame::Options{false, size}) {
    test::OpenDisplayChannel();
    frame.navigationTrail().ClearTrail();
    frame.show();
    frame.SwitchScreen(286, true);
  }
  // Runs before frame and box are destroyed. A test may end with a request still open, as
  // ClickingAMenuItemAnswersOnce does after its last menu, and the channel must not stay taken for
  // the next test.
  ~ScreensTest() override { core::Display().ReleaseChannel(); }

  // What the dispatcher does: the semaphore is ours, the request is in the buffer, the screen
  // is switched to and loads it.
  void Dispatch(uint8_t code, int screen, const std::vector<uint8_t>& payload, uint8_t flag = 0) {
    // The request has to be in the buffer before the switch and the load, because the view reads
    // it from there. A failed ASSERT leaves this helper, not the calling test, so the test's own
    // checks still run afterwards.
    ASSERT_TRUE(test::PutRequest(code, payload, flag));
    frame.SwitchScreen(screen, true);
    frame.LoadRequest(screen);
  }
  // True when the screen has released the channel (the semaphore is free).
  bool Released() {
    // Probes by taking the semaphore and giving it straight back, so the state is the same after
    // the call as before it. Failing to take it means the request is still open, and then nothing
    // may be released here.
    if (!core::Display().TryAcquire()) return false;
    core::Display().ReleaseChannel();
    return true;
  }
  // Returns a copy, so the bytes can be compared after later requests overwrite the buffer. The
  // iterators are advanced without a range check: offset plus count has to stay inside the buffer.
  std::vector<uint8_t> Bytes(size_t offset, size_t count) {
    auto b = core::Display().Buffer();
    return {b.begin() + static_cast<long>(offset), b.begin() + static_cast<long>(offset + count)};
  }
  // The cast is unchecked and relies on screen 137 being the menu view.
  CMultiCtrl* MenuList() { return static_cast<CMenuView*>(frame.view(137))->list(); }
  // Slot 0 is button 3012, slot 1 is 3013 and so on. A slot is a position on the bar; what it
  // answers depends on the message type.
  SkinButton* Slot(int k) { return frame.buttonBar()->GetButton(3012 + k); }

  test::ScriptedMessageBox box;
  CMainFrame frame;
};

// Follows one menu request from loading to answer: the channel stays taken until a row is clicked,
// then the answer is in the buffer and the channel is free.
TEST_F(ScreensTest, ClickingAMenuItemAnswersOnce) {
  Dispatch(core::request::kMenu, 137, Menu({"Engine", "ABS", "Airbag"}));
  EXPECT_FALSE(Released());
  CMultiCtrl* list = MenuList();
  ASSERT_EQ(list->RowCount(), 3);
  EXPECT_EQ(frame.view(137)->windowTitle(), QString::fromStdString(core::TextOr(0x10050013, "Menu")));
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
  // Bytes 0-1 are the answer length, 8, high byte first. Bytes 4-5 hold the clicked row, 1, and
  // bytes 6-7 the first row of the page on show, 0 here because the list has not been paged.
  EXPECT_EQ(Bytes(0, 8), (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
  // Beyond the eight counted bytes the view leaves a text of two bytes per character, low byte
  // first, closed by a two-byte zero. "MENU_CHOOSEDABS" has 15 characters, so 15 * 2 + 2 = 32
  // bytes are compared from offset 8.
  std::vector<uint8_t> wide;
  for (char c : std::string("MENU_CHOOSEDABS")) {
    wide.push_back(static_cast<uint8_t>(c));
    wide.push_back(0);
  }
  wide.push_back(0);
  wide.push_back(0);
  EXPECT_EQ(Bytes(8, wide.size()), wide);
  EXPECT_TRUE(Released());
  EXPECT_EQ(frame.guide()->path(), "ABS");  // no vehicle title: the path starts at the choice

  // The program owns the buffer again; a second click before its next request answers nothing.
  ASSERT_TRUE(core::Display().TryAcquire());
  // The test holds the semaphore at this point. Had the view answered again it would have released
  // it, and the check below would find the channel free.
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
  EXPECT_FALSE(Released());
  core::Display().ReleaseChannel();

  // With a vehicle title the guide starts with it.
  core::SetVehicleTitle("Demo Motors");
  // The earlier choice "ABS" is still in the trail when the next menu loads, so the guide shows
  // the vehicle title in front of it.
  Dispatch(core::request::kMenu, 137, Menu({"Read codes", "Clear codes"}));
  EXPECT_EQ(frame.guide()->path(), "Demo Motors>>ABS");
  // The title is set through a free function and not through the frame, so it would outlast this
  // window. Tests that expect a path without a title depend on it being emptied.
  core::SetVehicleTitle("");
}

// Shows that keys reach the same answer path as the mouse. The list starts on row 0, so two Down
// presses followed by Return answer row 2.
TEST_F(ScreensTest, KeyboardChoosesAndEscapeGoesBack) {
  Dispatch(core::request::kMenu, 137, Menu({"Read codes", "Clear codes", "Live data"}));
  CMultiCtrl* list = MenuList();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(Bytes(4, 2), (std::vector<uint8_t>{0x00, 0x02}));
  EXPECT_TRUE(Released());

  Dispatch(core::request::kMenu, 137, Menu({"Yes", "No"}));
  QTest::keyClick(list, Qt::Key_Escape);
  // Going back has the same eight-byte length as a choice, with 0xFFFF in the place of the row
  // number. A program tells the two apart by bytes 4-5 alone.
  EXPECT_EQ(Bytes(0, 6), (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_TRUE(Released());
}

// Three rows fit on one page, so neither button has anywhere to go. Forty rows overflow it: at the
// top only Page Down is enabled, and after one step Page Up becomes enabled too.
TEST_F(ScreensTest, PagingButtonsFollowTheList) {
  Dispatch(core::request::kMenu, 137, Menu({"A", "B", "C"}));
  SkinButton* up = frame.bottomBar()->button(3002);
  SkinButton* down = frame.bottomBar()->button(3003);
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());

  Dispatch(core::request::kMenu, 137, Menu(Numbered(40)));
  EXPECT_FALSE(up->isEnabled());
  EXPECT_TRUE(down->isEnabled());
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_TRUE(up->isEnabled());
  EXPECT_GT(MenuList()->FirstRowOfPage(), 0);
  // Clicking on the second page answers the page's first row.
  QTest::mouseClick(MenuList(), Qt::LeftButton, {}, MenuList()->rowRect(MenuList()->FirstRowOfPage()).center());
  // The rows per page depend on the window, so the expected number is read from the list. The
  // clicked row is also the first row of its page, so both words of the answer carry the same
  // value, high byte first.
  const uint16_t first = static_cast<uint16_t>(MenuList()->FirstRowOfPage());
  EXPECT_EQ(Bytes(4, 4), (std::vector<uint8_t>{static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first),
                                               static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first)}));
}

TEST_F(ScreensTest, MalformedMenuShowsWhatIsPresent) {
  // Written by hand to make the count disagree with the content: 250 rows are announced and one
  // item is sent.
  std::vector<uint8_t> p;
  AppendU16(p, 0xFFFF);
  AppendU16(p, 0);
  AppendU16(p, 250);
  AppendString(p, "");
  AppendString(p, "Only one");
  Dispatch(core::request::kMenu, 137, p);
  // The rest of the buffer is zero: empty texts up to the count; the menu still works.
  EXPECT_EQ(MenuList()->GetCellText(0, 0), "Only one");
  // The announced count is the upper limit. The exact number of rows is left open; what matters is
  // that row 0 has its text and can still be answered.
  EXPECT_LE(MenuList()->RowCount(), 250);
  QTest::mouseClick(MenuList(), Qt::LeftButton, {}, MenuList()->rowRect(0).center());
  EXPECT_TRUE(Released());
}

// Covers which slots a message type shows, what each click answers, and the spacing of the
// buttons. The answer is five bytes long, with 60 in byte 2 and the code of the pressed button in
// byte 4.
TEST_F(ScreensTest, MessageButtonsAnswer) {
  Dispatch(core::request::kMessageScreen, 164, Message(3, "Ignition on?", "Check"));
  ASSERT_TRUE(Slot(0)->isVisible());
  ASSERT_TRUE(Slot(1)->isVisible());
  EXPECT_FALSE(Slot(2)->isVisible());
  EXPECT_EQ(Slot(0)->text(), QString::fromStdString(core::TextOr(0x10000000, "OK")));
  EXPECT_EQ(frame.view(164)->windowTitle(), "Check");
  EXPECT_EQ(frame.guide()->title(), "Check");
  EXPECT_FALSE(Released());
  QTest::keyClick(frame.view(164), Qt::Key_F9);  // the second button
  EXPECT_EQ(Bytes(0, 5), (std::vector<uint8_t>{0x00, 0x05, 60, 0x00, 0x02}));
  EXPECT_TRUE(Released());

  // 0x0045 is type 5 in the low bits plus 0x40, which adds Print. That gives three answering
  // buttons and Print in slot 3, so slot 4 stays hidden.
  Dispatch(core::request::kMessageScreen, 164, Message(0x0045, "Line one\nLine two"));  // type 5 with Print
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Slot(k)->isVisible()) << k;
  EXPECT_FALSE(Slot(4)->isVisible());
  EXPECT_EQ(static_cast<CMsgView*>(frame.view(164))->messageText(), "Line one\nLine two");
  EXPECT_EQ(frame.view(164)->windowTitle(), QString::fromStdString(core::TextOr(0x10000D13, "Prompt message")));
  QTest::mouseClick(Slot(3), Qt::LeftButton);  // Print answers nothing
  // The request must survive Print: the user can print the text and still has to choose one of the
  // answering buttons.
  EXPECT_FALSE(Released());
  QTest::mouseClick(Slot(0), Qt::LeftButton);
  // Slot 0 answers 3 for type 5, while slot 1 answered 2 for type 3 above. The code belongs to the
  // button's meaning within the type, so it cannot be derived from the slot number.
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{3});
  EXPECT_TRUE(Released());
  // Equal gaps between the shown buttons.
  Dispatch(core::request::kMessageScreen, 164, Message(4, "Delete?"));
  // The left margin serves as the reference gap. It has to equal the space between the two buttons
  // exactly, while the right margin may differ by up to 2 pixels because dividing the width in
  // whole pixels leaves a remainder.
  const int w = Slot(0)->width();
  const int gap = Slot(0)->x();
  EXPECT_EQ(Slot(1)->x() - (Slot(0)->x() + w), gap);
  EXPECT_NEAR(frame.buttonBar()->width() - (Slot(1)->x() + w), gap, 2);
  // Answers the request so that the test does not end with the message still open.
  QTest::mouseClick(Slot(1), Qt::LeftButton);
}

// These types release the channel while loading, so the program goes on without waiting for the
// user. A press on the type 9 button therefore cannot go into the current answer and is reported
// with the next request.
TEST_F(ScreensTest, TypeZeroAndNineAnswerAtOnce) {
  Dispatch(core::request::kMessageScreen, 164, Message(0, "Please wait ..."));
  EXPECT_TRUE(Released());
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(Slot(k)->isVisible());
  Dispatch(core::request::kMessageScreen, 164, Message(9, "Switch the ignition off."));
  EXPECT_TRUE(Released());
  // Nothing has been pressed yet, so the code in byte 4 is 0.
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{0});
  ASSERT_TRUE(Slot(0)->isVisible());
  QTest::mouseClick(Slot(0), Qt::LeftButton);
  // The button is disabled after the press, so the user cannot press it again before the program
  // has picked up the first one.
  EXPECT_FALSE(Slot(0)->isEnabled());
  Dispatch(core::request::kMessageScreen, 164, Message(9, "Switch the ignition off."));
  // The second request is also answered while loading, and its byte 4 is now 1 because of the
  // press made in between. Loading also enables the button again for the next press.
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{1});
  EXPECT_TRUE(Slot(0)->isEnabled());
}

// What a person would check on each screen at both window sizes (tests/ui/layout_check.h).
void CheckLayout(CMainFrame& frame, const QString& name) {
  frame.activateWindow();
  // Pending resize, layout and paint events are handled before measuring; otherwise the geometry
  // of the previous screen could be checked.
  QApplication::processEvents();
  const std::vector<std::string> faults = test::LayoutFaults(&frame);
  // All faults of a screen are joined into one message, so a single run shows the full list under
  // the screen's name.
  std::string list;
  for (const std::string& fault : faults) list += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << name.toStdString() << ":" << list;
}

// Takes the dispatch step as a function because Dispatch is a protected member of the fixture. The
// test body may call it and wraps it in a lambda; a free function like this one may not.
void CheckAll(ScreensTest& t, CMainFrame& frame, const QString& size,
              const std::function<void(uint8_t, int, const std::vector<uint8_t>&)>& dispatch) {
  CheckLayout(frame, "main_page_" + size);
  core::SetVehicleTitle("Demo Motors");
  frame.navigationTrail().ClearTrail();
  dispatch(core::request::kMenu, 137,
           Menu({"Engine control module", "Anti-lock braking system", "Airbag (SRS)", "Transmission",
                 "Body control module", "Instrument cluster"}));
  // Choosing row 0 answers the first menu and puts "Engine control module" into the trail, so the
  // menu checked next has a guide path with both a vehicle title and a choice to lay out.
  QTest::mouseClick(static_cast<CMenuView*>(frame.view(137))->list(), Qt::LeftButton, {},
                    static_cast<CMenuView*>(frame.view(137))->list()->rowRect(0).center());
  // Sixty long labels stress the list in both directions: more rows than one page holds and texts
  // that may not fit the row width. 2 is passed as the selection in place of the default 0xFFFF.
  dispatch(core::request::kMenu, 137,
           Menu(Numbered(60, "Function with a fairly long name to show how rows handle text, number "), 2));
  CheckLayout(frame, "menu_" + size);
  // Type 5 with Print brings up four buttons at once, along with a text of two long lines.
  dispatch(core::request::kMessageScreen, 164,
           Message(0x0045,
                   "The engine control module will be reset to its factory adaptation values.\n"
                   "Make sure the ignition is on and the engine is off before you continue.",
                   "ECU reset"));
  CheckLayout(frame, "message_" + size);
  // The settings are reached by switching alone: no request is written, so there is nothing to
  // load and nothing to answer.
  frame.SwitchScreen(295, true);
  CheckLayout(frame, "settings_" + size);
  auto* setup = static_cast<CSetupView*>(frame.view(295));
  // Selecting an entry changes what the settings view shows, so the layout is checked again after
  // each one.
  setup->selectEntry(core::SetupEntry::LinkCheck);
  CheckLayout(frame, "settings_link_check_" + size);
  setup->selectEntry(core::SetupEntry::SystemInformation);
  CheckLayout(frame, "settings_system_information_" + size);
  frame.SwitchScreen(161, true);
  CheckLayout(frame, "live_data_bar_" + size);
  (void)t;
}

TEST_F(ScreensTest, LayoutOfMenusAndMessages1024) {
  CheckAll(*this, frame, "1024x700", [this](uint8_t c, int s, const std::vector<uint8_t>& p) { Dispatch(c, s, p); });
}

// Same fixture in a larger window. googletest does not run a base fixture's tests for a derived
// one, so only the tests declared with this class use the 1920 by 1080 size.
class WideScreensTest : public ScreensTest {
 protected:
  WideScreensTest() : ScreensTest(QSize(1920, 1080)) {}
};

TEST_F(WideScreensTest, LayoutOfMenusAndMessages1920) {
  CheckAll(*this, frame, "1920x1080", [this](uint8_t c, int s, const std::vector<uint8_t>& p) { Dispatch(c, s, p); });
}

// ---- Input, selection and information screens ------------------------------------------------

std::vector<uint8_t> Strings(std::initializer_list<std::string> texts) {
  std::vector<uint8_t> p;
  for (const auto& t : texts) AppendString(p, t);
  return p;
}
// Three texts, the type character, a zero byte, then the lower and upper limit. The limits are
// sent as texts too, and both are present even when empty, so the layout does not depend on the
// type.
std::vector<uint8_t> Input(char type, const std::string& initial, const std::string& min = "",
                           const std::string& max = "") {
  std::vector<uint8_t> p = Strings({"Enter a value", "Idle speed offset", initial});
  p.push_back(static_cast<uint8_t>(type));
  p.push_back(0);
  AppendString(p, min);
  AppendString(p, max);
  return p;
}
// The preset marks hold eight options per byte, highest bit first: {0xC0, 0x40} marks options 0, 1
// and 9. The limit follows directly, so the caller has to pass exactly enough bytes for the items:
// two for 10 options, four for 30.
std::vector<uint8_t> Selection(const std::vector<std::string>& items, std::vector<uint8_t> bits, uint16_t limit) {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(items.size()));
  AppendU16(p, 0);
  AppendString(p, "Options");
  for (const auto& item : items) AppendString(p, item);
  p.insert(p.end(), bits.begin(), bits.end());
  AppendU16(p, limit);
  AppendString(p, "Select up to three options.");
  return p;
}
// The point count is a single byte, so at most 255 points can be described. The order of the
// points matters, since a point is answered by its index.
std::vector<uint8_t> Picture(uint16_t type, const std::vector<std::pair<uint16_t, uint16_t>>& points) {
  std::vector<uint8_t> p;
  AppendU16(p, type);
  AppendString(p, "PICTURE\\ENGINE.BMP");
  AppendString(p, "Engine bay");
  p.push_back(static_cast<uint8_t>(points.size()));
  for (const auto& [x, y] : points) {
    AppendU16(p, x);
    AppendU16(p, y);
  }
  return p;
}
// The row count comes before the title here, and the control word between the title and the rows.
// Each row is a pair of texts: the name of the system and its result.
std::vector<uint8_t> QuickTest(uint16_t control, int rows) {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(rows));
  AppendString(p, "Quick test");
  AppendU16(p, control);
  for (int i = 0; i < rows; ++i) {
    AppendString(p, "System " + std::to_string(i + 1));
    AppendString(p, "OK");
  }
  return p;
}
// Builds a state screen request. The button and layout numbers come first, then five texts, then
// each button as a label and an attribute byte. In the tests attribute 4 gives an enabled button
// and 0 one that is visible but disabled.
std::vector<uint8_t> State(uint16_t layout, const std::vector<std::pair<std::string, uint8_t>>& buttons, int rows) {
  std::vector<uint8_t> p;
  AppendU16(p, static_cast<uint16_t>(buttons.size()));
  AppendU16(p, layout);
  AppendString(p, "Injector test");
  for (const char* t : {"Injector test", "Idle", "No action yet.", "Page 1 of 3"}) AppendString(p, t);
  for (const auto& [label, attr] : buttons) {
    AppendString(p, label);
    p.push_back(attr);
  }
  // Only layouts 3 and 5 carry a table here, with three cells per row. For the other layouts the
  // body ends after the buttons and the rows argument has no effect.
  if (layout == 3 || layout == 5) {
    p.push_back(1);
    AppendU16(p, static_cast<uint16_t>(rows));
    AppendU16(p, 25);
    AppendU16(p, 0);
    for (int i = 0; i < rows; ++i) {
      for (const std::string& cell : {"Injector " + std::to_string(i + 1), std::string("us"), std::to_string(800 + i)})
        AppendString(p, cell);
    }
  }
  return p;
}

// Runs one input field through typing, pasting, the range check and both ways of closing it. The
// filter works on what is inserted; the range is checked when Enter is pressed.
TEST_F(ScreensTest, InputFiltersTypingAndPastingAndChecksTheRange) {
  frame.activateWindow();
  // A field in an inactive window does not report focus, so the hasFocus check below would fail
  // without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  Dispatch(core::request::kInput, 167, Input('9', "50", "0", "100"));
  auto* view = static_cast<CInputView*>(frame.view(167));
  QLineEdit* edit = view->edit();
  EXPECT_EQ(edit->text(), "50");
  EXPECT_TRUE(edit->hasFocus());
  // With the whole text selected, the first accepted digit replaces the "50". Of "1a2.b" only 1
  // and 2 pass the digit filter.
  edit->selectAll();
  QTest::keyClicks(edit, "1a2.b");
  EXPECT_EQ(edit->text(), "12");
  QApplication::clipboard()->setText("x3y4");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "1234") << "pasting passes the same filter";
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(Released()) << "1234 is over 100: the request stays open";
  // Exactly one message was shown, and the scripted box recorded its text instead of waiting for
  // someone to close it.
  ASSERT_EQ(box.texts.size(), 1u);
  EXPECT_EQ(box.texts[0], core::TextOr(0x10000505, "Values over range!"));
  // Two backspaces cut 1234 down to 12, which lies within 0 to 100, so the same Enter key now
  // closes the request.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(Released());
  // The length is five bytes of header, the text and its closing zero: 5 + 2 + 1 = 8. Byte 4 is 1
  // for a confirmed input, and the text starts at byte 5.
  EXPECT_EQ(Bytes(0, 8), (std::vector<uint8_t>{0x00, 0x08, 70, 0x00, 0x01, '1', '2', 0x00}));

  // Letters only, both cases. The program's initial value is shown and answered as it was sent;
  // only what is typed is filtered.
  Dispatch(core::request::kInput, 167, Input('a', "AB1"));
  EXPECT_EQ(edit->text(), "AB1");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Bytes(0, 9), (std::vector<uint8_t>{0x00, 0x09, 70, 0x00, 0x01, 'A', 'B', '1', 0x00}));
  Dispatch(core::request::kInput, 167, Input('a', "AB1"));
  QTest::keyClicks(edit, "c-D");
  EXPECT_EQ(edit->text(), "AB1cD");
  // Moves the cursor into the middle to show that the filter looks at the inserted characters
  // alone: x goes in after A, 2 is dropped, and the 1 that came with the request stays.
  edit->setCursorPosition(1);
  QTest::keyClicks(edit, "x2");
  EXPECT_EQ(edit->text(), "AxB1cD");
  QTest::keyClick(view, Qt::Key_Escape);
  // Byte 4 is 2 for Escape, and the edited text is sent all the same: 5 + 6 + 1 = 12 bytes.
  EXPECT_EQ(Bytes(0, 12), (std::vector<uint8_t>{0x00, 0x0C, 70, 0x00, 0x02, 'A', 'x', 'B', '1', 'c', 'D', 0x00}));
}

// Space and Return both toggle the current row here, so a separate command has to confirm the
// selection. The limit of three is reached on the way and must block a fourth mark.
TEST_F(ScreensTest, MultipleSelectionByKeyboard) {
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  const std::vector<std::string> items = Numbered(10, "Option ");
  // Ten options need two bytes of marks: 0xC0 presets rows 0 and 1, and 0x40 in the second byte
  // presets row 9.
  Dispatch(core::request::kMultipleSelection, 160, Selection(items, {0xC0, 0x40}, 3));
  auto* view = static_cast<CMultSelectView*>(frame.view(160));
  CMultiCtrl* list = view->list();
  EXPECT_TRUE(list->IsSelected(0) && list->IsSelected(1) && list->IsSelected(9));
  EXPECT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Space);  // row 0 off
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);  // row 2 on
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Space);  // row 3 stays off: three are selected
  EXPECT_FALSE(list->IsSelected(3));
  view->onCommand(3004);
  EXPECT_TRUE(Released());
  // Rows 1, 2 and 9 are left. 0x60 is binary 0110 0000, rows 1 and 2 counted from the highest bit,
  // and 0x40 in the second byte is row 8 + 1 = 9.
  EXPECT_EQ(Bytes(0, 9), (std::vector<uint8_t>{0x00, 0x09, 40, 0x00, 0x01, 0x00, 0x00, 0x60, 0x40}));
}

// The flag 1 turns the same screen into a single choice. Without a chosen row there is nothing to
// answer, so the OK command stays disabled.
TEST_F(ScreensTest, SingleSelectionEnablesOkOnceARowIsChosen) {
  Dispatch(core::request::kMultipleSelection, 160, Selection(Numbered(4, "Engine "), {0x00}, 1), 1);
  auto* view = static_cast<CMultSelectView*>(frame.view(160));
  CMultiCtrl* list = view->list();
  EXPECT_FALSE(view->isCommandEnabled(3004));
  // Sent straight to the view, past the disabled button: the view itself has to refuse the command
  // and keep the request open.
  view->onCommand(3004);
  EXPECT_FALSE(Released());
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
  EXPECT_EQ(list->GetCellText(2, 0), "Y");
  EXPECT_TRUE(view->isCommandEnabled(3004));
  view->onCommand(3004);
  EXPECT_TRUE(Released());
  // Byte 3 repeats the flag sent with the request, 1. The answer names the chosen row, 2, instead
  // of returning a set of marks.
  EXPECT_EQ(Bytes(0, 8), (std::vector<uint8_t>{0x00, 0x08, 40, 0x01, 0x00, 0x02, 0x00, 0x00}));
}

// An empty list leaves the user nothing to choose, so the screen answers while loading. With three
// files it waits for a choice and a confirmation.
TEST_F(ScreensTest, FileSelectionAndItsAnswerAtOnce) {
  std::vector<uint8_t> p;
  AppendU16(p, 0);
  AppendString(p, "Stored recordings");
  p.push_back(0);
  AppendU16(p, 0);
  AppendString(p, "");
  Dispatch(core::request::kFileSelection, 506, p);
  EXPECT_TRUE(Released()) << "no rows: answered at once";

  std::vector<uint8_t> rows;
  AppendU16(rows, 0);
  AppendString(rows, "Stored recordings");
  rows.push_back(0);
  AppendU16(rows, 3);
  for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) AppendString(rows, n);
  AppendString(rows, "");
  frame.SwitchScreen(286, true);  // the next request switches to the screen anew
  Dispatch(core::request::kFileSelection, 506, rows, 0xFF);
  auto* view = static_cast<CSelectFileView*>(frame.view(506));
  CMultiCtrl* list = view->list();
  ASSERT_EQ(list->RowCount(), 3);
  EXPECT_FALSE(view->isCommandEnabled(3004));
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
  EXPECT_TRUE(view->isCommandEnabled(3004));
  view->onCommand(3004);
  EXPECT_TRUE(Released());
  // Byte 3 returns the request's flag 0xFF, byte 4 is 1 for a confirmed choice, and byte 5 is the
  // chosen row, 1.
  EXPECT_EQ(Bytes(0, 8), (std::vector<uint8_t>{0x00, 0x08, 160, 0xFF, 0x01, 0x01, 0x00, 0x00}));
}

// Mouse and keyboard together, as a person uses them: the row a key acts on is the row last
// clicked or moved to, and after any page change the first row of the shown page.
std::vector<uint8_t> Files(int count) {
  std::vector<uint8_t> p;
  AppendU16(p, 0);
  AppendString(p, "Stored recordings");
  p.push_back(0);
  AppendU16(p, static_cast<uint16_t>(count));
  for (int i = 0; i < count; ++i) AppendString(p, "REC_" + std::to_string(i) + ".TXT");
  AppendString(p, "");
  return p;
}

// Clicking and pressing a key must agree on the current row. If Enter still acted on the row that
// was current before the click, byte 5 would not be the clicked row.
TEST_F(ScreensTest, FileSelectionClickThenEnterAnswersTheClickedRow) {
  Dispatch(core::request::kFileSelection, 506, Files(12), 0xFF);
  auto* view = static_cast<CSelectFileView*>(frame.view(506));
  CMultiCtrl* list = view->list();
  // Taken from the list because the page size depends on the window. The check that it is above 1
  // keeps the clicked row well away from row 0, where the list starts.
  const int last = list->list().RowsOnPage() - 1;  // the first page's last row
  ASSERT_GT(last, 1);
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(last).center());
  EXPECT_FALSE(Released()) << "a click only selects";
  QTest::keyClick(list, Qt::Key_Return);  // Enter answers the clicked row
  ASSERT_TRUE(Released());
  EXPECT_EQ(Bytes(0, 8), (std::vector<uint8_t>{0x00, 0x08, 160, 0xFF, 0x01, static_cast<uint8_t>(last), 0x00, 0x00}));
}

// Each way of paging must also move the current row; otherwise Space would toggle a row on a page
// that is no longer visible. The limit equals the number of options, so it cannot block a toggle
// here.
TEST_F(ScreensTest, MultipleSelectionPagingMovesTheFocusToTheShownPage) {
  Dispatch(core::request::kMultipleSelection, 160, Selection(Numbered(30, "Option "), {0, 0, 0, 0}, 30));
  auto* view = static_cast<CMultSelectView*>(frame.view(160));
  CMultiCtrl* list = view->list();
  const int capacity = list->list().RowsOnPage();
  ASSERT_LT(capacity, 30);
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());  // row 2 on
  ASSERT_TRUE(list->IsSelected(2));
  // One way of changing the page and the first row expected afterwards. The steps depend on each
  // other: each starts from the page the one before it left.
  struct Step {
    const char* how;
    std::function<void()> page;
    int firstRow;
  };
  const auto wheel = [list](int delta) {
    // 120 is one notch of a common wheel, positive for up. sendEvent delivers at once and does not
    // take ownership, so an event on the stack is enough and the page has changed when the call
    // returns.
    QWheelEvent event(QPointF(list->rect().center()), QPointF(list->mapToGlobal(list->rect().center())), {}, {0, delta},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &event);
  };
  // The steps go back and forth between the first page and the one starting at row capacity, so
  // each of them really changes the page.
  const std::vector<Step> steps{
      {"the Page Down button", [&] { view->onCommand(3003); }, capacity},
      {"the wheel up", [&] { wheel(120); }, 0},
      {"the Page Down key", [&] { QTest::keyClick(list, Qt::Key_PageDown); }, capacity},
      {"Page Up by button", [&] { view->onCommand(3002); }, 0},
      {"the wheel down", [&] { wheel(-120); }, capacity},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.how);
    // Both pages come up more than once, so a first row may already be marked from an earlier
    // step. The check compares against the state before paging instead of expecting a mark.
    const bool before = list->IsSelected(step.firstRow);
    step.page();
    ASSERT_EQ(list->FirstRowOfPage(), step.firstRow);
    EXPECT_EQ(list->currentRow(), step.firstRow);
    QTest::keyClick(list, Qt::Key_Space);  // toggles the first row of the shown page
    EXPECT_NE(list->IsSelected(step.firstRow), before);
    EXPECT_TRUE(list->IsSelected(2));  // the row clicked on the first page is untouched
  }
  // Down past the page's last row goes on to the next page's first row.
  view->onCommand(3002);
  list->setFocus();
  // The current row is 0 after paging up. With ten rows to a page, for instance, nine presses
  // reach the last row, 9, and the tenth moves on to row 10, the first of the next page.
  for (int i = 0; i < capacity; ++i) QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->FirstRowOfPage(), capacity);
  EXPECT_EQ(list->currentRow(), capacity);
}

// A double-click is one click: it toggles a row once. The press of the second click comes from
// the window system, as with a real mouse.
TEST_F(ScreensTest, MultipleSelectionDoubleClickTogglesOnce) {
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  Dispatch(core::request::kMultipleSelection, 160, Selection(Numbered(6, "Option "), {0}, 6));
  CMultiCtrl* list = static_cast<CMultSelectView*>(frame.view(160))->list();
  // The clicks go to the window and not to the list widget, so the point has to be in window
  // coordinates.
  const QPoint at = list->mapTo(&frame, list->rowRect(3).center());
  // Sending to the window handle lets Qt turn the second press into a double-click event by
  // itself. If the list counted both presses, the row would be switched on and off again and end
  // up unmarked.
  QTest::mouseDClick(frame.windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(list->IsSelected(3));
  // The 600 ms delay separates this double-click from the previous one, so its first press counts
  // as a new click and takes the mark off again.
  QTest::mouseDClick(frame.windowHandle(), Qt::LeftButton, {}, at, 600);
  EXPECT_FALSE(list->IsSelected(3));
}

// Paging the trouble codes by button, key or wheel keeps Print and Save PDF available.
TEST_F(ScreensTest, TroubleCodesKeepPrintAndSavePdfWhenPaged) {
  // Thirty codes, P0100 to P0129, with three cells each: enough rows to have a further page to go
  // to.
  std::vector<uint8_t> p;
  AppendU16(p, 30);
  AppendString(p, "Engine");
  for (int i = 0; i < 30; ++i) {
    for (const std::string& cell :
         {"P0" + std::to_string(100 + i), std::string("Circuit fault"), std::string("Stored")})
      AppendString(p, cell);
  }
  Dispatch(core::request::kTroubleCodes, 138, p, 0x80);
  auto* view = static_cast<CDtcView*>(frame.view(138));
  // Parsing may still be going on when the load returns. qWaitFor keeps handling events while it
  // waits, up to 5 seconds, so the row count is checked on a complete list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->parsePending(); }, 5000));
  CMultiCtrl* list = view->list();
  ASSERT_EQ(list->RowCount(), 30);
  ASSERT_TRUE(view->isCommandEnabled(3005));
  const auto wheel = [list](int delta) {
    QWheelEvent event(QPointF(list->rect().center()), QPointF(list->mapToGlobal(list->rect().center())), {}, {0, delta},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &event);
  };
  // Down, up, down: the order makes sure that each step has a page to go to, which the comparison
  // of the first rows below relies on.
  const std::vector<std::pair<const char*, std::function<void()>>> pagings{
      {"the Page Down button", [&] { view->onCommand(3003); }},
      {"the Page Up key", [&] { QTest::keyClick(list, Qt::Key_PageUp); }},
      {"the wheel down", [&] { wheel(-120); }},
  };
  for (const auto& [how, page] : pagings) {
    SCOPED_TRACE(how);
    const int before = list->FirstRowOfPage();
    page();
    EXPECT_NE(list->FirstRowOfPage(), before);
    EXPECT_TRUE(view->isCommandEnabled(3005));
    EXPECT_TRUE(view->isCommandEnabled(3140));
  }
}

TEST_F(ScreensTest, InformationTableAnswersBackOnce) {
  // Two rows of two cells, sent row by row, so the fourth text lands in cell (1, 1). The empty
  // title makes the view use its own caption.
  std::vector<uint8_t> p;
  AppendU16(p, 2);
  AppendString(p, "");
  for (const char* t : {"Part number", "04E 906 027 JT", "Coding", "0000072"}) AppendString(p, t);
  Dispatch(core::request::kInformationTable, 158, p);
  auto* view = static_cast<CVerView*>(frame.view(158));
  EXPECT_EQ(view->windowTitle(), QString::fromStdString(core::TextOr(0x10000220, "Vehicle information")));
  EXPECT_EQ(view->list()->GetCellText(1, 1), "0000072");
  EXPECT_FALSE(Released());
  QTest::keyClick(view->list(), Qt::Key_Escape);
  EXPECT_TRUE(Released());
  EXPECT_EQ(Bytes(0, 5), (std::vector<uint8_t>{0x00, 0x05, 50, 0x00, 0x01}));
}

// The quick test frees the channel while loading, so what the user does between two requests is
// stored and reported in the answer to the following one. That is why each action here is checked
// after another Dispatch.
TEST_F(ScreensTest, QuickTestToggleAndRowClick) {
  Dispatch(core::request::kQuickTest, 159, QuickTest(1, 4));
  EXPECT_TRUE(Released()) << "answered at once";
  SkinButton* toggle = frame.buttonBar()->GetButton(3017);
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_EQ(toggle->text(), QString::fromStdString(core::TextOr(0x10000913, "Stop")));
  QTest::mouseClick(toggle, Qt::LeftButton);
  // The label changes with the press itself, before the program has heard of it.
  EXPECT_EQ(toggle->text(), QString::fromStdString(core::TextOr(0x1000010B, "Activate")));
  Dispatch(core::request::kQuickTest, 159, QuickTest(1, 4));
  EXPECT_EQ(Bytes(0, 5), (std::vector<uint8_t>{0x00, 0x05, 100, 0x00, 0x01}));
  CMultiCtrl* list = static_cast<CShortTestView*>(frame.view(159))->list();
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(3).center());
  Dispatch(core::request::kQuickTest, 159, QuickTest(1, 4));
  // A row click is reported with 13 in byte 4 and the row in bytes 5-6, which makes the answer
  // seven bytes long. The earlier toggle press has already been reported and does not appear
  // again.
  EXPECT_EQ(Bytes(0, 7), (std::vector<uint8_t>{0x00, 0x07, 100, 0x00, 13, 0x00, 0x03}));
}

TEST_F(ScreensTest, ClickingAPicturePointAnswersItsIndex) {
  // Two points in one column: each is picked by its own position.
  Dispatch(core::request::kPicture, 168, Picture(3, {{50, 20}, {50, 70}, {10, 10}}));
  auto* view = static_cast<CPictureView*>(frame.view(168));
  EXPECT_TRUE(view->blinking());
  EXPECT_FALSE(Released());
  // A few pixels off the centre still count as a hit. The first two points share their x value, so
  // a match by column alone could pick index 0 instead of 1.
  QTest::mouseClick(view->area(), Qt::LeftButton, {}, view->area()->pointAt(1) + QPoint(3, -4));
  EXPECT_TRUE(Released());
  // The answer for a point is 0x80 plus its index, here 0x80 + 1. That keeps points apart from
  // buttons such as Cancel, which answers 2 below.
  EXPECT_EQ(Bytes(0, 5), (std::vector<uint8_t>{0x00, 0x05, 90, 0x00, 0x81}));

  Dispatch(core::request::kPicture, 168, Picture(3, {{50, 20}}));
  // 20 pixels below the centre is outside the reach of the point, so the click is ignored and the
  // request stays open for Cancel.
  QTest::mouseClick(view->area(), Qt::LeftButton, {}, view->area()->pointAt(0) + QPoint(0, 20));
  EXPECT_FALSE(Released()) << "beside the point";
  QTest::mouseClick(Slot(1), Qt::LeftButton);  // Cancel
  EXPECT_EQ(Bytes(0, 5), (std::vector<uint8_t>{0x00, 0x05, 90, 0x00, 0x02}));
}

// The points by keyboard: Tab from the OK button reaches the picture, the arrows move the focus
// ring (drawn whatever the blink phase), Enter answers the ringed point.
TEST_F(ScreensTest, PicturePointsAreChosenByKeyboard) {
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  Dispatch(core::request::kPicture, 168, Picture(3, {{50, 20}, {50, 70}, {10, 10}}));
  auto* view = static_cast<CPictureView*>(frame.view(168));
  PictureArea* area = view->area();
  // -1 means that no point is ringed, which holds until the picture itself gets the focus.
  EXPECT_EQ(area->focusedPoint(), -1);  // Enter still presses the focused OK button
  area->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(area->focusedPoint(), 0);
  // From point 0 the three presses lead to 1, 2 and 2 again, and Left then leads to 1. If the ring
  // wrapped around at the end, it would be on point 2 here.
  QTest::keyClick(area, Qt::Key_Right);
  QTest::keyClick(area, Qt::Key_Right);
  QTest::keyClick(area, Qt::Key_Right);  // stays on the last point
  QTest::keyClick(area, Qt::Key_Left);
  EXPECT_EQ(area->focusedPoint(), 1);
  EXPECT_FALSE(Released());
  QTest::keyClick(area, Qt::Key_Return);
  EXPECT_TRUE(Released());
  // The same bytes as for a mouse click on point 1, so the program cannot tell how the point was
  // chosen.
  EXPECT_EQ(Bytes(0, 5), (std::vector<uint8_t>{0x00, 0x05, 90, 0x00, 0x81}));
}

// The state screen answers while loading, so a press or a page change shows up in the answer to
// the next request. The test also loads three layouts in turn into the same view, which has to
// show and hide its parts each time.
TEST_F(ScreensTest, StateScreenLayoutsButtonsAndPaging) {
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  Dispatch(core::request::kStateScreen, 10056, State(5, {{"Start", 4}, {"Stop", 0}}, 10));
  EXPECT_TRUE(Released());
  auto* view = static_cast<CStView*>(frame.view(10056));
  EXPECT_TRUE(view->list()->isVisible());
  EXPECT_EQ(view->list()->RowCount(), 10);
  EXPECT_EQ(view->valueField()->text(), "Idle");
  SkinButton* start = frame.buttonBar()->GetButton(3017);
  SkinButton* stop = frame.buttonBar()->GetButton(3018);
  ASSERT_TRUE(start != nullptr && stop != nullptr);
  EXPECT_TRUE(start->isVisible() && start->isEnabled());
  EXPECT_TRUE(stop->isVisible());
  EXPECT_FALSE(stop->isEnabled());
  // Two buttons were sent, using 3017 and 3018; the next one on the bar has to stay hidden.
  EXPECT_FALSE(frame.buttonBar()->GetButton(3019)->isVisible());
  EXPECT_FALSE(view->isCommandEnabled(3002));
  EXPECT_TRUE(view->isCommandEnabled(3003));
  view->onCommand(3003);
  Dispatch(core::request::kStateScreen, 10056, State(5, {{"Start", 4}, {"Stop", 0}}, 10));
  // Paging is reported as 14 in byte 4 followed by two words, both 10 here: the ten rows sent
  // began at 0, so the following page begins at row 10 and again covers ten rows.
  EXPECT_EQ(Bytes(0, 9), (std::vector<uint8_t>{0x00, 0x09, 120, 0x00, 14, 0x00, 0x0A, 0x00, 0x0A}));

  QTest::mouseClick(start, Qt::LeftButton);
  Dispatch(core::request::kStateScreen, 10056, State(12, {{"Start", 4}}, 0));
  // The press on Start was made on the old layout and is still reported, as 16, when a request
  // with another layout arrives.
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{16});
  EXPECT_FALSE(view->list()->isVisible());
  EXPECT_TRUE(view->valueField()->isVisible());
  EXPECT_TRUE(view->valueField()->isReadOnly());
  QTest::mouseClick(view->valueField(), Qt::LeftButton);
  EXPECT_FALSE(view->valueField()->hasFocus()) << "the value field hands the focus on";
  Dispatch(core::request::kStateScreen, 10056, State(8, {}, 0));
  // No button was pressed since the last request, only the value field was clicked. Byte 4 is 20
  // and not 16, so the press on Start is reported once and not repeated.
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{20});
  EXPECT_FALSE(view->valueField()->isVisible());
  // Layout 8 shows neither table nor value field, so the heading takes up the whole view.
  EXPECT_EQ(view->heading()->geometry(), view->rect());
}

// Counterpart of CheckAll for the input and information screens. The flag is part of the function
// type because a std::function does not carry over Dispatch's default argument.
void CheckInfoScreens(ScreensTest& t, CMainFrame& frame, const QString& size,
                      const std::function<void(uint8_t, int, const std::vector<uint8_t>&, uint8_t)>& dispatch) {
  dispatch(core::request::kInput, 167, Input('9', "50", "0", "100"), 0);
  CheckLayout(frame, "input_" + size);
  // Twelve options in two bytes of marks: options 0, 1 and 9 are set, one below the limit of 4.
  dispatch(core::request::kMultipleSelection, 160,
           Selection(Numbered(12, "Option fitted to the vehicle "), {0xC0, 0x40}, 4), 0);
  CheckLayout(frame, "multi_select_" + size);
  // 0x04 is binary 0000 0100, which marks option 5, the last of the six. The flag 1 shows the
  // single-choice form of the screen.
  dispatch(core::request::kMultipleSelection, 160, Selection(Numbered(6, "Engine code "), {0x04}, 1), 1);
  CheckLayout(frame, "single_select_" + size);
  std::vector<uint8_t> info;
  AppendU16(info, 4);
  AppendString(info, "ECU identification");
  for (const char* s :
       {"Part number", "04E 906 027 JT", "Software version", "4125", "Hardware version", "H13", "Coding", "0000072"})
    AppendString(info, s);
  dispatch(core::request::kInformationTable, 158, info, 0);
  CheckLayout(frame, "info_table_" + size);
  // Returns to the fixture's starting screen, so the quick test is entered from there and not from
  // the information table.
  frame.SwitchScreen(286, true);
  dispatch(core::request::kQuickTest, 159, QuickTest(1, 8), 0);
  CheckLayout(frame, "quick_test_" + size);
  dispatch(core::request::kPicture, 168, Picture(3, {{15, 25}, {50, 45}, {80, 70}}), 0);
  CheckLayout(frame, "picture_" + size);
  // Four buttons together with a ten-row table, so that the bar and the list are both well filled.
  // One button is disabled to include that state in the check.
  dispatch(core::request::kStateScreen, 10056,
           State(5, {{"Start", 4}, {"Stop", 0}, {"Next layout", 4}, {"Done", 4}}, 10), 0);
  CheckLayout(frame, "state_table_" + size);
  // The same view without its table: layout 12 shows the value field instead, so the space is
  // shared out differently.
  dispatch(core::request::kStateScreen, 10056, State(12, {{"Start", 4}, {"Done", 4}}, 0), 0);
  CheckLayout(frame, "state_text_" + size);
  (void)t;
}

TEST_F(ScreensTest, LayoutOfInputAndInformationScreens1024) {
  CheckInfoScreens(*this, frame, "1024x700",
                   [this](uint8_t c, int s, const std::vector<uint8_t>& p, uint8_t f) { Dispatch(c, s, p, f); });
}

TEST_F(WideScreensTest, LayoutOfInputAndInformationScreens1920) {
  CheckInfoScreens(*this, frame, "1920x1080",
                   [this](uint8_t c, int s, const std::vector<uint8_t>& p, uint8_t f) { Dispatch(c, s, p, f); });
}

}  // namespace
}  // namespace torqwin::ui
