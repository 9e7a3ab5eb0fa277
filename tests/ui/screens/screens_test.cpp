// The menu and message views inside the real main window, driven as a person would: requests
// are written into the display buffer as the dispatcher leaves them, the test clicks and types,
// and the answer bytes and the release of the channel are checked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "core/channel/display_channel.h"
#include "platform/named_semaphore.h"
#include "core/screens/navigation_trail.h"
#include "core/texts/res_api.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/button_bar.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/scripted_message_box.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

// CTest runs the cases of this file as parallel processes: each takes a channel of its own (the
// IPC namespace carries the process id) and removes its semaphore name when it ends.
class OwnChannel : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("TORQWIN_IPC_NAMESPACE", "h3-ui-screens-" + QByteArray::number(QCoreApplication::applicationPid()));
  }
  void TearDown() override {
    if (auto semaphore = platform::NamedSemaphore::Open(core::kDisplaySemaphoreName)) semaphore->Unlink();
  }
};
const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new OwnChannel);

void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void AppendString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
std::vector<uint8_t> Menu(const std::vector<std::string>& items, uint16_t selection = 0xFFFF) {
  std::vector<uint8_t> p;
  AppendU16(p, selection);
  AppendU16(p, 0);
  AppendU16(p, static_cast<uint16_t>(items.size()));
  AppendString(p, "");
  for (const auto& item : items) AppendString(p, item);
  return p;
}
std::vector<uint8_t> Message(uint16_t type, const std::string& text, const std::string& title = "") {
  std::vector<uint8_t> p;
  AppendU16(p, type);
  AppendString(p, text);
  AppendString(p, title);
  return p;
}
std::vector<std::string> Numbered(int n, const std::string& prefix = "Item ") {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back(prefix + std::to_string(i + 1));
  return items;
}

class ScreensTest : public ::testing::Test {
 protected:
  explicit ScreensTest(QSize size = QSize(1024, 700)) : frame(box, CMainFrame::Options{false, size}) {
    core::DisplayChannel& channel = core::Display();
    if (!channel.HasSemaphore()) channel.CreateSemaphore();
    if (!channel.HasBuffer()) channel.CreateMapping("Tracmon");
    frame.navigationTrail().ClearTrail();
    frame.show();
    frame.SwitchScreen(286, true);
  }
  ~ScreensTest() override { core::Display().ReleaseChannel(); }

  // What the dispatcher does: the semaphore is ours, the request is in the buffer, the screen
  // is switched to and loads it.
  void Dispatch(uint8_t code, int screen, const std::vector<uint8_t>& payload) {
    core::Display().ReleaseChannel();
    ASSERT_TRUE(core::Display().TryAcquire());
    auto buffer = core::Display().Buffer();
    std::fill(buffer.begin(), buffer.begin() + 0x1000, uint8_t{0});
    buffer[2] = code;
    std::copy(payload.begin(), payload.end(), buffer.begin() + 4);
    frame.SwitchScreen(screen, true);
    frame.LoadRequest(screen);
  }
  // True when the screen has released the channel (the semaphore is free).
  bool Released() {
    if (!core::Display().TryAcquire()) return false;
    core::Display().ReleaseChannel();
    return true;
  }
  std::vector<uint8_t> Bytes(size_t offset, size_t count) {
    auto b = core::Display().Buffer();
    return {b.begin() + static_cast<long>(offset), b.begin() + static_cast<long>(offset + count)};
  }
  CMultiCtrl* MenuList() { return static_cast<CMenuView*>(frame.view(137))->list(); }
  SkinButton* Slot(int k) { return frame.buttonBar()->GetButton(3012 + k); }

  test::ScriptedMessageBox box;
  CMainFrame frame;
};

TEST_F(ScreensTest, ClickingAMenuItemAnswersOnce) {
  Dispatch(0, 137, Menu({"Engine", "ABS", "Airbag"}));
  EXPECT_FALSE(Released());
  CMultiCtrl* list = MenuList();
  ASSERT_EQ(list->RowCount(), 3);
  EXPECT_EQ(frame.view(137)->windowTitle(), QString::fromStdString(core::TextOr(0x10050013, "Menu")));
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
  EXPECT_EQ(Bytes(0, 8), (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}));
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
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
  EXPECT_FALSE(Released());
  core::Display().ReleaseChannel();

  // With a vehicle title the guide starts with it.
  core::SetVehicleTitle("Demo Motors");
  Dispatch(0, 137, Menu({"Read codes", "Clear codes"}));
  EXPECT_EQ(frame.guide()->path(), "Demo Motors>>ABS");
  core::SetVehicleTitle("");
}

TEST_F(ScreensTest, KeyboardChoosesAndEscapeGoesBack) {
  Dispatch(0, 137, Menu({"Read codes", "Clear codes", "Live data"}));
  CMultiCtrl* list = MenuList();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(Bytes(4, 2), (std::vector<uint8_t>{0x00, 0x02}));
  EXPECT_TRUE(Released());

  Dispatch(0, 137, Menu({"Yes", "No"}));
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_EQ(Bytes(0, 6), (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_TRUE(Released());
}

TEST_F(ScreensTest, PagingButtonsFollowTheList) {
  Dispatch(0, 137, Menu({"A", "B", "C"}));
  SkinButton* up = frame.bottomBar()->button(3002);
  SkinButton* down = frame.bottomBar()->button(3003);
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());

  Dispatch(0, 137, Menu(Numbered(40)));
  EXPECT_FALSE(up->isEnabled());
  EXPECT_TRUE(down->isEnabled());
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_TRUE(up->isEnabled());
  EXPECT_GT(MenuList()->FirstRowOfPage(), 0);
  // Clicking on the second page answers the page's first row.
  QTest::mouseClick(MenuList(), Qt::LeftButton, {}, MenuList()->rowRect(MenuList()->FirstRowOfPage()).center());
  const uint16_t first = static_cast<uint16_t>(MenuList()->FirstRowOfPage());
  EXPECT_EQ(Bytes(4, 4), (std::vector<uint8_t>{static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first),
                                               static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first)}));
}

TEST_F(ScreensTest, MalformedMenuShowsWhatIsPresent) {
  std::vector<uint8_t> p;
  AppendU16(p, 0xFFFF);
  AppendU16(p, 0);
  AppendU16(p, 250);
  AppendString(p, "");
  AppendString(p, "Only one");
  Dispatch(0, 137, p);
  // The rest of the buffer is zero: empty texts up to the count; the menu still works.
  EXPECT_EQ(MenuList()->GetCellText(0, 0), "Only one");
  EXPECT_LE(MenuList()->RowCount(), 250);
  QTest::mouseClick(MenuList(), Qt::LeftButton, {}, MenuList()->rowRect(0).center());
  EXPECT_TRUE(Released());
}

TEST_F(ScreensTest, MessageButtonsAnswer) {
  Dispatch(60, 164, Message(3, "Ignition on?", "Check"));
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

  Dispatch(60, 164, Message(0x0045, "Line one\nLine two"));  // type 5 with Print
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Slot(k)->isVisible()) << k;
  EXPECT_FALSE(Slot(4)->isVisible());
  EXPECT_EQ(static_cast<CMsgView*>(frame.view(164))->messageText(), "Line one\nLine two");
  EXPECT_EQ(frame.view(164)->windowTitle(), QString::fromStdString(core::TextOr(0x10000D13, "Prompt message")));
  QTest::mouseClick(Slot(3), Qt::LeftButton);  // Print answers nothing
  EXPECT_FALSE(Released());
  QTest::mouseClick(Slot(0), Qt::LeftButton);
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{3});
  EXPECT_TRUE(Released());
  // Equal gaps between the shown buttons.
  Dispatch(60, 164, Message(4, "Delete?"));
  const int w = Slot(0)->width();
  const int gap = Slot(0)->x();
  EXPECT_EQ(Slot(1)->x() - (Slot(0)->x() + w), gap);
  EXPECT_NEAR(frame.buttonBar()->width() - (Slot(1)->x() + w), gap, 2);
  QTest::mouseClick(Slot(1), Qt::LeftButton);
}

TEST_F(ScreensTest, TypeZeroAndNineAnswerAtOnce) {
  Dispatch(60, 164, Message(0, "Please wait ..."));
  EXPECT_TRUE(Released());
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(Slot(k)->isVisible());
  Dispatch(60, 164, Message(9, "Switch the ignition off."));
  EXPECT_TRUE(Released());
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{0});
  ASSERT_TRUE(Slot(0)->isVisible());
  QTest::mouseClick(Slot(0), Qt::LeftButton);
  EXPECT_FALSE(Slot(0)->isEnabled());
  Dispatch(60, 164, Message(9, "Switch the ignition off."));
  EXPECT_EQ(Bytes(4, 1), std::vector<uint8_t>{1});
  EXPECT_TRUE(Slot(0)->isEnabled());
}

// Pictures of the main screens at both sizes, written under the build folder for review.
void Shoot(CMainFrame& frame, const QString& name) {
  const QString dir = QStringLiteral(TORQWIN_BUILD_DIR "/screenshots");
  QDir().mkpath(dir);
  frame.grab().save(dir + "/" + name + ".png");
}

void ShootAll(ScreensTest& t, CMainFrame& frame, const QString& size,
              const std::function<void(uint8_t, int, const std::vector<uint8_t>&)>& dispatch) {
  Shoot(frame, "main_page_" + size);
  core::SetVehicleTitle("Demo Motors");
  frame.navigationTrail().ClearTrail();
  dispatch(0, 137, Menu({"Engine control module", "Anti-lock braking system", "Airbag (SRS)", "Transmission",
                         "Body control module", "Instrument cluster"}));
  QTest::mouseClick(static_cast<CMenuView*>(frame.view(137))->list(), Qt::LeftButton, {},
                    static_cast<CMenuView*>(frame.view(137))->list()->rowRect(0).center());
  dispatch(0, 137, Menu(Numbered(60, "Function with a fairly long name to show how rows handle text, number "), 2));
  Shoot(frame, "menu_" + size);
  dispatch(60, 164,
           Message(0x0045,
                   "The engine control module will be reset to its factory adaptation values.\n"
                   "Make sure the ignition is on and the engine is off before you continue.",
                   "ECU reset"));
  Shoot(frame, "message_" + size);
  frame.SwitchScreen(295, true);
  Shoot(frame, "placeholder_" + size);
  frame.SwitchScreen(161, true);
  Shoot(frame, "button_bar_" + size);
  (void)t;
}

TEST_F(ScreensTest, Screenshots1024) {
  ShootAll(*this, frame, "1024x700", [this](uint8_t c, int s, const std::vector<uint8_t>& p) { Dispatch(c, s, p); });
}

class WideScreensTest : public ScreensTest {
 protected:
  WideScreensTest() : ScreensTest(QSize(1920, 1080)) {}
};

TEST_F(WideScreensTest, Screenshots1920) {
  ShootAll(*this, frame, "1920x1080", [this](uint8_t c, int s, const std::vector<uint8_t>& p) { Dispatch(c, s, p); });
}

}  // namespace
}  // namespace torqwin::ui
