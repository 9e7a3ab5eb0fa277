// Documents the shell does not show itself go to the desktop's application for their type; the
// desktop is stood in for by a handler of the "file" scheme, as QDesktopServices allows.
#include "ui/base/open_document.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ui/scripted_message_box.h"

namespace fs = std::filesystem;
using namespace torqwin;

class DesktopStandIn : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

namespace {

class OpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "open-document-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop_, "open");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    fs::remove_all(root_);
  }
  fs::path root_;
  DesktopStandIn desktop_;
  test::ScriptedMessageBox box_;
};

TEST_F(OpenDocumentTest, AFileGoesToTheDesktopByItsLocalPath) {
  // A name that would mean something else inside a URL ("#", "?", "%", blanks).
  const fs::path file = root_ / "Report #1 ?50%.pdf";
  std::ofstream(file) << "%PDF";
  EXPECT_TRUE(ui::openWithDesktop(file.string(), box_));
  ASSERT_EQ(desktop_.opened.size(), 1);
  EXPECT_TRUE(desktop_.opened[0].isLocalFile());
  EXPECT_EQ(desktop_.opened[0].toLocalFile().toStdString(), file.string());
  EXPECT_TRUE(box_.texts.empty());
}

TEST_F(OpenDocumentTest, AMissingFileOrAFolderIsANoticeWithItsPathAndNeverReachesTheDesktop) {
  for (const fs::path& path : {root_ / "missing.pdf", root_}) {
    box_.texts.clear();
    EXPECT_FALSE(ui::openWithDesktop(path.string(), box_));
    ASSERT_EQ(box_.texts.size(), 1u);
    EXPECT_EQ(box_.texts[0], "Please confirm if there is this file:\n" + path.string());
    EXPECT_EQ(box_.buttonCounts.back(), 1);
  }
  EXPECT_TRUE(desktop_.opened.isEmpty());
}

}  // namespace

#include "open_document_test.moc"
