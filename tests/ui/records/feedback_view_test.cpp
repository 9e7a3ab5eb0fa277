// The feedback screen built alone with the fake frame, submitting to a real FTP server on
// 127.0.0.1: what the technician sees while the upload runs and after it ends.
#include "ui/records/feedback_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/records/ftp_peer.h"
#include "core/settings/settings_store.h"
#include "platform/paths.h"
#include "ui/fake_frame.h"

namespace fs = std::filesystem;

namespace torqwin::ui {
namespace {

using core::FeedbackField;
using core::test::FtpPeer;
using core::test::ReadBytes;
using core::test::WriteBytes;

// Every test gets a scratch program folder with a configuration, one log and two pictures, and a
// feedback screen activated in a fake frame. The tests fill the form through its widgets, press
// Submit and read the outcome from the frame's message texts, the form fields and the files left
// on both sides.
class FeedbackViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paths below are made by plain concatenation, so this one has to end with a slash.
    home_ = folder_.path();
    platform::SetProgramFolder(home_);
    WriteBytes(home_ + "Config.xml", "<Config><COMMON><LOGIN SERIALNO=\"987654321012\"/></COMMON></Config>");
    ASSERT_TRUE(store_.Load(home_ + "Config.xml"));
    WriteBytes(home_ + "Log/DEMO_1.dat", "diagnosis log");
    WriteBytes(home_ + "Snapshot/a.png", "png bytes");
    WriteBytes(home_ + "Snapshot/b.png", "more png bytes");
    // The vehicle list comes from a callback, so index 0 is Demo Motors. Its code DEMO is also how
    // the name of the log DEMO_1.dat begins.
    view_ = new CFeedbackView(&frame_, store_, [] {
      return std::vector<core::FeedbackVehicle>{{"Demo Motors", "DEMO"}, {"Other", "OTHER"}};
    });
    // Stands in for the file dialog: it notes the folder and filter it was offered and returns
    // chosen_ as it is at that moment. An empty list plays the part of Cancel.
    view_->setFileChooser([this](QWidget*, const QString& folder, const QString& filter) {
      chooserFolder_ = folder;
      chooserFilter_ = filter;
      return chosen_;
    });
    frame_.activate(view_);
  }
  // The program folder is shared by the whole process, so it must not keep pointing at this test's
  // scratch folder.
  void TearDown() override { platform::SetProgramFolder(std::string()); }

  // The screen already exists when these settings are written, so the tests depend on it reading
  // them at submission and not at construction.
  void pointAt(const FtpPeer& server, int timeoutSeconds = 10) {
    store_.WriteString(core::kFeedbackSection, "HOST", "127.0.0.1");
    store_.WriteInt(core::kFeedbackSection, "PORT", server.port());
    store_.WriteString(core::kFeedbackSection, "USER", FtpPeer::kUser);
    store_.WriteString(core::kFeedbackSection, "PASSWORD", FtpPeer::kPassword);
    store_.WriteInt(core::kFeedbackSection, "TIMEOUT", timeoutSeconds);
  }
  void fillForm() {
    QTest::keyClicks(view_->field(FeedbackField::Subject), "Brakes");
    view_->vehicleBox()->setCurrentIndex(0);
    QTest::keyClicks(view_->field(FeedbackField::ModelYear), "2024");
    QTest::keyClicks(view_->field(FeedbackField::VehicleModel), "Golf");
    QTest::keyClicks(view_->field(FeedbackField::Email), "tech@garage.example.com");
    QTest::keyClicks(view_->content(), "ABS light on");
    // Must be set before the click, because the chooser callback returns it while the click is
    // being handled.
    chosen_ = {QString::fromStdString(home_ + "Snapshot/a.png"), QString::fromStdString(home_ + "Snapshot/b.png")};
    view_->button(CFeedbackView::kSelectImage)->click();
  }
  // Presses Submit and lets the event loop run until the upload has ended. The progress values
  // the bar showed, in order.
  std::vector<int> submitAndWait() {
    std::vector<int> shown;
    // Connected before the click, so that a value set while the click is handled is recorded too.
    QObject::connect(view_->progressBar(), &QProgressBar::valueChanged, view_, [&shown](int v) {
      if (shown.empty() || shown.back() != v) shown.push_back(v);
    });
    view_->button(CFeedbackView::kSubmit)->click();
    // click() returns without running the event loop for the upload, so these checks see the form
    // as it is locked at the very start.
    EXPECT_TRUE(view_->uploading());
    EXPECT_FALSE(view_->button(CFeedbackView::kSubmit)->isEnabled());
    EXPECT_FALSE(view_->field(FeedbackField::Subject)->isEnabled());
    EXPECT_TRUE(view_->progressBar()->isVisible());
    // The wait runs the event loop, which the upload needs to report back. Its 60 seconds lie well
    // above the server timeouts of 10 and 2 seconds used here.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !view_->uploading(); }, 60000));
    EXPECT_TRUE(view_->button(CFeedbackView::kSubmit)->isEnabled());
    EXPECT_FALSE(view_->progressBar()->isVisible());
    return shown;
  }

  // Declared first and so destroyed last, after the store and the frame.
  core::test::ScratchFolder folder_{"feedback-view"};
  std::string home_;
  core::SettingsStore store_;
  test::FakeFrame frame_;
  CFeedbackView* view_ = nullptr;
  QStringList chosen_;
  QString chooserFolder_;
  QString chooserFilter_;
};

TEST_F(FeedbackViewTest, SubmissionMovesTheBarThenSaysCompleteAndClears) {
  FtpPeer server;
  ASSERT_NE(server.port(), 0);
  pointAt(server);
  fillForm();
  EXPECT_EQ(chooserFolder_.toStdString(), platform::ResolvePath("Snapshot"));
  EXPECT_EQ(view_->field(FeedbackField::Attachments)->text().toStdString(),
            home_ + "Snapshot/a.png|" + home_ + "Snapshot/b.png");
  const std::vector<int> shown = submitAndWait();
  EXPECT_EQ(shown.front(), 15);
  // The first value is checked above, and the last one, which the bar takes after 100, is left
  // open. With 15, 50, 80, 90, 100, 0 the compared middle is 50, 80, 90, 100.
  EXPECT_EQ(std::vector<int>(shown.begin() + 1, shown.end() - 1), (std::vector<int>{50, 80, 90, 100}));
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  EXPECT_EQ(frame_.box.texts.back(), "upload complete");
  EXPECT_EQ(view_->field(FeedbackField::Subject)->text(), "");
  EXPECT_EQ(view_->content()->toPlainText(), "");
  EXPECT_EQ(view_->field(FeedbackField::Attachments)->text(), "");
  EXPECT_EQ(view_->vehicleBox()->currentIndex(), -1);
  // The remote folder is the serial number from Config.xml, then the vehicle's name; logs and
  // pictures lie side by side in it.
  const fs::path remote = fs::path(server.root()) / "987654321012" / "Demo Motors";
  EXPECT_EQ(ReadBytes(remote / "DEMO_1.dat"), "diagnosis log");
  EXPECT_EQ(ReadBytes(remote / "b.png"), "more png bytes");
  // A log that has been delivered is removed locally; the refused upload in the next test has to
  // keep it.
  EXPECT_FALSE(fs::exists(home_ + "Log/DEMO_1.dat"));
}

TEST_F(FeedbackViewTest, RefusedUploadsKeepTheTypedReportAndTheLogs) {
  FtpPeer server(FtpPeer::Mode::ReadOnly);
  pointAt(server);
  fillForm();
  submitAndWait();
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // transfer error after it open.
  EXPECT_EQ(frame_.box.texts.back().rfind("upload failed:", 0), 0u) << frame_.box.texts.back();
  EXPECT_EQ(frame_.box.texts.back().find(FtpPeer::kPassword), std::string::npos);
  EXPECT_EQ(view_->field(FeedbackField::Subject)->text(), "Brakes");
  EXPECT_EQ(view_->content()->toPlainText(), "ABS light on");
  EXPECT_EQ(view_->vehicleBox()->currentIndex(), 0);
  EXPECT_TRUE(fs::exists(home_ + "Log/DEMO_1.dat"));
}

TEST_F(FeedbackViewTest, SilentServerTimesOutAndTheFormComesBack) {
  FtpPeer server(FtpPeer::Mode::Silent);
  // Two seconds instead of the usual ten, because this test has to sit through the whole timeout.
  pointAt(server, 2);
  fillForm();
  submitAndWait();
  ASSERT_EQ(frame_.box.texts.size(), 1u);
  // libcurl says "timed out" or "server response timeout", depending on which limit ran out first.
  EXPECT_NE(frame_.box.texts.back().find("time"), std::string::npos) << frame_.box.texts.back();
  EXPECT_TRUE(view_->field(FeedbackField::Subject)->isEnabled());
  EXPECT_EQ(view_->field(FeedbackField::Subject)->text(), "Brakes");
}

// Each submission stops at a different check, and each obstacle is removed before the next is set
// up, so the order of the three messages shows which check refused.
TEST_F(FeedbackViewTest, NothingStartsWithoutServerSerialNumberOrValidForm) {
  fillForm();
  view_->button(CFeedbackView::kSubmit)->click();  // no server set
  store_.WriteString(core::kFeedbackSection, "HOST", "127.0.0.1");
  store_.WriteString("COMMON\\LOGIN", "SERIALNO", "");
  view_->button(CFeedbackView::kSubmit)->click();
  store_.WriteString("COMMON\\LOGIN", "SERIALNO", "987654321012");
  view_->field(FeedbackField::ModelYear)->setText("1899");
  view_->button(CFeedbackView::kSubmit)->click();
  EXPECT_EQ(frame_.box.texts,
            (std::vector<std::string>{"Login server failed!", core::NoSerialNumberMessage(), "Model year * Invalid"}));
  EXPECT_FALSE(view_->uploading());
  // A refused submission leaves no report folder behind either.
  EXPECT_FALSE(fs::exists(home_ + "Complaint"));
}

TEST_F(FeedbackViewTest, AttachmentsOverEightMiBAreRefusedAsAWhole) {
  // Each file alone is below 8 MiB (8388608 bytes), but together they have 10000000, so only a
  // check of the sum refuses them.
  WriteBytes(home_ + "Snapshot/big1.png", std::string(5000000, 'x'));
  WriteBytes(home_ + "Snapshot/big2.jpg", std::string(5000000, 'y'));
  // A valid choice comes first, so the empty field further down shows that a refusal also drops
  // the earlier attachments.
  chosen_ = {QString::fromStdString(home_ + "Snapshot/a.png")};
  view_->button(CFeedbackView::kSelectImage)->click();
  ASSERT_FALSE(view_->field(FeedbackField::Attachments)->text().isEmpty());
  chosen_ = {QString::fromStdString(home_ + "Snapshot/big1.png"), QString::fromStdString(home_ + "Snapshot/big2.jpg")};
  view_->button(CFeedbackView::kSelectImage)->click();
  EXPECT_EQ(frame_.box.texts, (std::vector<std::string>{"The file size cannot exceed 8MB."}));
  EXPECT_EQ(view_->field(FeedbackField::Attachments)->text(), "");
  EXPECT_EQ(view_->sizeNote()->text(), "The file size cannot exceed 8MB.");
  // The usual spellings of the picture types.
  for (const char* pattern : {"*.png", "*.bmp", "*.dib", "*.gif", "*.jpg", "*.jpeg", "*.jpe", "*.jfif"})
    EXPECT_TRUE(chooserFilter_.contains(QLatin1String(pattern))) << pattern;
  // Cancel changes nothing.
  chosen_.clear();
  // The count stays at one: cancelling repeats no message.
  view_->button(CFeedbackView::kSelectImage)->click();
  EXPECT_EQ(frame_.box.texts.size(), 1u);
}

TEST_F(FeedbackViewTest, CleanEmptiesTheFieldsAndTheVehicle) {
  fillForm();
  // fillForm() leaves this field empty, so it is typed here to give Clean something to remove.
  QTest::keyClicks(view_->field(FeedbackField::Vin), "WVW1");
  view_->button(CFeedbackView::kClean)->click();
  // Walks all field numbers below Count; one for which field() returns null has no line edit and
  // is skipped.
  for (size_t f = 0; f < static_cast<size_t>(FeedbackField::Count); ++f)
    if (QLineEdit* edit = view_->field(static_cast<FeedbackField>(f))) {
      EXPECT_EQ(edit->text(), "") << f;
    }
  EXPECT_EQ(view_->content()->toPlainText(), "");
  EXPECT_EQ(view_->vehicleBox()->currentIndex(), -1);
  // Only the selection is reset; both vehicles can still be chosen.
  EXPECT_EQ(view_->vehicleBox()->count(), 2);
}

}  // namespace
}  // namespace torqwin::ui
