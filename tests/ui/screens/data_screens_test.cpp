// The data management screen (510) and the screen-recording playback (494) with the fake frame
// over a temporary program folder: thumbnails of snapshots, deletion of exactly the selected
// vehicles and nothing outside "SCAN/", the recordings newest first with previous and next.
#include <QCheckBox>
#include <QIcon>
#include <QImageReader>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

#include "core/screens/screen_capture.h"
#include "ui/catalogue/page_tab_bar.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/fake_frame.h"
#include "ui/online/software_btn.h"
#include "ui/resources/theme.h"
#include "ui/screens/data_manage_view.h"
#include "ui/screens/replay_gif_view.h"

namespace torqwin::test {
namespace {

namespace fs = std::filesystem;

// A 2 x 1 GIF of two frames.
std::string TwoFrameGif() {
  const unsigned char bytes[] = {
      'G',  'I',  'F', '8', '9', 'a', 2, 0,    1,    0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,  // red, blue
      0x21, 0xF9, 4,   0,   10,  0,   0, 0,    0x2C, 0, 0,    0, 0, 2,    0, 1, 0, 0, 2,    2,    0x44, 0x0A, 0,   0x21,
      0xF9, 4,    0,   10,  0,   0,   0, 0x2C, 0,    0, 0,    0, 2, 0,    1, 0, 0, 2, 2,    0x0C, 0x0A, 0,    0x3B};
  // The length is passed explicitly because the data holds zero bytes; a string built from the
  // pointer alone would end at the first of them.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Adds to ShellFixture a fake frame to host the screens and helpers to write pictures, open the
// data screen and wait for work done from the event loop. Views are made inside the test bodies,
// so they are destroyed before the frame they point to.
class DataScreensTest : public ShellFixture {
 protected:
  // Polls a condition for about ten seconds, 1000 waits of 10 ms. QTest::qWait keeps handling
  // events, without which timers and queued work would not run. The condition is asked once more
  // at the end, so one that comes true during the last wait still counts.
  template <typename F>
  static bool waitFor(F done) {
    for (int i = 0; i < 1000 && !done(); ++i) QTest::qWait(10);
    return done();
  }
  // QImage::save does not create missing folders, so the folder is made first. The picture is
  // deliberately not square, which lets the thumbnail test tell stretching from fitting.
  void writePng(const std::string& name, QColor colour) const {
    platform::CreateFolderPath(folder_ + "Snapshot");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(folder_ + "Snapshot/" + name), "PNG"));
  }
  // The caller owns the view and the frame gets a plain pointer, so the result must be kept for as
  // long as the test uses the frame.
  std::unique_ptr<ui::CDataManageView> openDataManagement() {
    auto view = std::make_unique<ui::CDataManageView>(&frame_);
    frame_.activate(view.get());
    return view;
  }
  // Members are initialised in the order they are declared, so this one has to stay above frame_:
  // Qt aborts when a widget is built without an application. The value itself has no use.
  bool appMade_ = (App(), true);  // the application before the frame's widgets
  FakeFrame frame_;
};

// One view is used for both halves: it starts with no vehicles and no snapshots, then vehicles are
// added while it is open.
TEST_F(DataScreensTest, EntriesFollowWhatIsThere) {
  install({});
  auto view = openDataManagement();
  EXPECT_EQ(view->tabs()->count(), 0);
  EXPECT_EQ(view->shownPage(), ui::CDataManageView::Page::None);
  EXPECT_FALSE(view->pictureGrid()->isVisible());
  EXPECT_FALSE(view->grid()->isVisible());

  install(europe(2));
  // Activating again stands for a return visit, after which the tabs and the grid must show the
  // two vehicles just installed.
  view->OnActivateScreen();
  EXPECT_EQ(view->tabs()->labels(), QStringList{"APP"});
  EXPECT_EQ(view->shownPage(), ui::CDataManageView::Page::Apps);
  EXPECT_EQ(view->grid()->count(), 2);
}

TEST_F(DataScreensTest, SnapshotsGetThumbnailsAndTheirDeleteMarkRemovesOne) {
  install(europe(1));
  writePng("2026_01_01_00_00_00.png", Qt::red);
  auto view = openDataManagement();
  EXPECT_EQ(view->tabs()->labels(), (QStringList{"Image", "APP"}));
  EXPECT_EQ(view->shownPage(), ui::CDataManageView::Page::Pictures);
  ASSERT_EQ(view->pictureGrid()->count(), 1);

  // A snapshot taken on this screen appears at the next visit.
  view->onCommand(3128);
  view->OnActivateScreen();
  ASSERT_EQ(view->pictureGrid()->count(), 2);
  // Grid items exist before their pictures do, so the icons may be read only once no thumbnail is
  // pending.
  ASSERT_TRUE(waitFor([&] { return view->pendingThumbnails() == 0; }));
  const QImage red = view->pictureGrid()->item(0)->icon().pixmap(210, 210).toImage();
  ASSERT_EQ(red.size(), QSize(210, 210));
  EXPECT_EQ(red.pixelColor(100, 150), QColor(Qt::red));  // stretched over the whole cell
  // A fit that kept the proportions of 400 x 300 would be about 157 pixels high in a cell of 210.
  // Centred, it would end near row 184, so red at row 205 shows that the picture fills the cell.
  EXPECT_EQ(red.pixelColor(5, 205), QColor(Qt::red));
  // The snapshot's thumbnail is the saved picture scaled to the cell.
  QImageReader reader(QString::fromStdString(core::SavedPictureList()[1].path));
  // The scaled size must be set before read(), which does the decoding and the scaling in one go.
  reader.setScaledSize(QSize(210, 210));
  // Both images are brought to the same format, so that pixel() returns values that can be
  // compared directly, alpha included.
  const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
  const QImage snapshot =
      view->pictureGrid()->item(1)->icon().pixmap(210, 210).toImage().convertToFormat(QImage::Format_RGB32);
  for (const QPoint at : {QPoint(100, 150), QPoint(20, 205), QPoint(5, 100)})
    EXPECT_EQ(snapshot.pixel(at), expected.pixel(at));

  // Index 0 is the red picture written at the start, so the item left over must be the snapshot
  // taken on this screen.
  view->deletePicture(0);
  EXPECT_FALSE(fs::exists(folder_ + "Snapshot/2026_01_01_00_00_00.png"));
  ASSERT_EQ(view->pictureGrid()->count(), 1);
  EXPECT_NE(view->pictureGrid()->item(0)->text().toStdString(), "2026_01_01_00_00_00.png");
}

TEST_F(DataScreensTest, DeletesExactlyTheTwoSelectedVehiclesAfterConfirmation) {
  install(europe(5));
  write("Config.bak", "keep");
  auto view = openDataManagement();
  ASSERT_EQ(view->grid()->count(), 5);

  // Nothing selected: the message, nothing asked, nothing deleted.
  view->onCommand(ui::CDataManageView::kDeleteId);
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_EQ(frame_.box.texts[0], "Please select one or more item which needed to be deleted!");

  view->grid()->selectionBox(1)->click();
  view->grid()->selectionBox(3)->click();
  EXPECT_EQ(view->appModel().Selection(), (std::vector<int>{1, 3}));
  std::vector<std::string> chosen, kept;
  // The folders are copied before anything is deleted: afterwards the model lists three vehicles,
  // and indexes 1 and 3 no longer stand for the same ones.
  for (int i = 0; i < 5; ++i) {
    (i == 1 || i == 3 ? chosen : kept).push_back(view->appModel().Cells()[static_cast<size_t>(i)].vehicle.makeFolder);
  }

  // No: nothing goes.
  frame_.box.answers = {2};
  view->onCommand(ui::CDataManageView::kDeleteId);
  for (const auto& f : chosen) EXPECT_TRUE(fs::exists(f)) << f;

  // No box is clicked again after the refusal, so this also relies on answering No leaving the
  // selection as it was.
  frame_.box.answers = {1};
  view->onCommand(ui::CDataManageView::kDeleteId);
  for (const auto& f : chosen) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  // Two of five are gone, and the selection is emptied with them, so old indexes cannot point at
  // the vehicles that moved up.
  EXPECT_EQ(view->grid()->count(), 3);
  EXPECT_TRUE(view->appModel().Selection().empty());
  EXPECT_TRUE(fs::exists(folder_ + "Config.xml"));
  EXPECT_TRUE(fs::exists(folder_ + "Config.bak"));
  EXPECT_TRUE(fs::exists(folder_ + "SCAN/EUROPE"));
  // Logos stay even for the deleted vehicles, as they lie outside the folder tree that deletion
  // may touch.
  for (const auto& m : europe(5)) EXPECT_TRUE(fs::exists(folder_ + "LOGO/" + m.make + ".BMP"));

  // Select all, then off again: the selection follows the toggle.
  view->onCommand(ui::CDataManageView::kSelectAllId);
  EXPECT_EQ(view->appModel().Selection().size(), 3u);
  view->onCommand(ui::CDataManageView::kSelectAllId);
  EXPECT_TRUE(view->appModel().Selection().empty());
}

TEST_F(DataScreensTest, PlaybackListsNewestFirstAndKeepsPreviousAndNextInRange) {
  for (const char* name : {"a.gif", "b.gif", "c.gif", "trip.1.gif"})
    write(std::string("SCREENRECORD/") + name, TwoFrameGif());
  ui::CReplaygifView view(&frame_);
  frame_.activate(&view);
  QStringList rows;
  for (int i = 0; i < view.list()->count(); ++i) rows << view.list()->item(i)->text();
  // Just the last extension is cut off for display, so "trip.1.gif" shows as "trip.1" and keeps
  // its inner dot.
  EXPECT_EQ(rows, (QStringList{"trip.1", "c", "b", "a"}));

  // The recording named "trip.1" plays from "trip.1.gif".
  view.playRow(0);
  // The player may appear some time after playRow returns, so the pointer is tested for null on
  // each poll before it is used.
  ASSERT_TRUE(waitFor([&] { return view.player() != nullptr && view.player()->isVisible(); }));
  EXPECT_TRUE(view.player()->movie()->fileName().endsWith("/trip.1.gif"));
  EXPECT_TRUE(view.player()->movie()->isValid());
  EXPECT_EQ(view.player()->movie()->frameCount(), 2);
  // Row 0 has nothing before it, and three more rows follow.
  EXPECT_FALSE(view.player()->previousButton()->isEnabled());
  EXPECT_TRUE(view.player()->nextButton()->isEnabled());

  // Next from "c" plays "b"; on the last row next is disabled.
  view.playRow(1);
  // A player from the previous recording may still be there, so the wait is for the file name and
  // not merely for a player.
  ASSERT_TRUE(
      waitFor([&] { return view.player() != nullptr && view.player()->movie()->fileName().endsWith("/c.gif"); }));
  auto* player = view.player();
  player->showButtons();
  player->nextButton()->click();
  // Moving on replaces the player object. The old pointer is compared but no longer dereferenced,
  // so it does not matter whether that player still exists.
  ASSERT_TRUE(waitFor([&] { return view.player() != player && view.player() != nullptr; }));
  EXPECT_TRUE(view.player()->movie()->fileName().endsWith("/b.gif"));
  EXPECT_EQ(view.list()->currentRow(), 2);
  // Row 3 is the last of the four, the mirror image of row 0: previous is possible, next is not.
  view.playRow(3);
  ASSERT_TRUE(
      waitFor([&] { return view.player() != nullptr && view.player()->movie()->fileName().endsWith("/a.gif"); }));
  EXPECT_TRUE(view.player()->previousButton()->isEnabled());
  EXPECT_FALSE(view.player()->nextButton()->isEnabled());

  // Escape goes back to the list; Back goes to the recorder screen.
  QTest::keyClick(view.player(), Qt::Key_Escape);
  EXPECT_TRUE(view.list()->isVisible());
  view.onCommand(3001);
  // The fake frame records the screen switches asked for, and the latest one is the last entry.
  EXPECT_EQ(frame_.switches.back(), 493);
}

// The playback has a strip of its own: Play/Pause (Space too) and a slider that shows and sets
// the frame, all finger-sized and below the picture.
TEST_F(DataScreensTest, PlaybackPausesAndGoesToTheFrameTheSliderChooses) {
  write("SCREENRECORD/trip.gif", TwoFrameGif());
  ui::CReplaygifView view(&frame_);
  frame_.activate(&view);
  view.playRow(0);
  ASSERT_TRUE(waitFor([&] { return view.player() != nullptr && view.player()->isVisible(); }));
  ui::CReplaygifDlg* player = view.player();
  QPushButton* play = player->playButton();
  QSlider* slider = player->positionSlider();
  ASSERT_EQ(player->movie()->frameCount(), 2);
  EXPECT_EQ(slider->maximum(), 1);
  EXPECT_EQ(play->text(), QStringLiteral("Pause"));  // it plays: the button offers to pause
  for (QWidget* w : {static_cast<QWidget*>(play), static_cast<QWidget*>(slider)}) {
    EXPECT_GE(w->height(), 44);
    EXPECT_TRUE(w->isVisible());
  }
  EXPECT_GE(play->width(), 44);
  EXPECT_FALSE(slider->geometry().intersects(play->geometry()));
  // The handle is a finger's size, a round accent mark well above and below the 8-pixel track.
  const QImage drawn = slider->grab().toImage();
  const auto accentIn = [&](int y) {
    int n = 0;
    for (int x = 0; x < drawn.width(); ++x) n += QColor(drawn.pixel(x, y)) == ui::theme::kAccent ? 1 : 0;
    return n;
  };
  const int middle = drawn.height() / 2;
  EXPECT_GE(accentIn(middle - 10), 12);  // 10 pixels above the track's middle: the handle only
  EXPECT_GE(accentIn(middle + 10), 12);
  EXPECT_LT(accentIn(middle - 10), 40);

  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(player->movie()->state(), QMovie::Paused);
  EXPECT_EQ(play->text(), QStringLiteral("Play"));
  QTest::keyClick(player, Qt::Key_Space);  // Space plays again
  EXPECT_EQ(player->movie()->state(), QMovie::Running);
  EXPECT_EQ(play->text(), QStringLiteral("Pause"));

  // The slider's keys go to a frame and pause there, in both directions and at both ends.
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(player->movie()->state(), QMovie::Paused);
  EXPECT_EQ(player->movie()->currentFrameNumber(), 0);
  for (const auto& [key, frame] : {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Left, 0},
                                   std::pair{Qt::Key_Left, 0}}) {
    QTest::keyClick(slider, key);
    EXPECT_EQ(player->movie()->state(), QMovie::Paused);
    EXPECT_EQ(player->movie()->currentFrameNumber(), frame);
    EXPECT_EQ(slider->value(), frame);
  }
  // A drag pauses too.
  QTest::mouseClick(play, Qt::LeftButton);
  ASSERT_EQ(player->movie()->state(), QMovie::Running);
  QTest::mousePress(slider, Qt::LeftButton, {}, slider->rect().center());
  EXPECT_EQ(player->movie()->state(), QMovie::Paused);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->rect().center());
}

}  // namespace
}  // namespace torqwin::test
