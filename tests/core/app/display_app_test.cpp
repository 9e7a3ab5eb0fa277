// Start-up steps without a window, on a program folder made for each case.
#include "core/app/display_app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "core/channel/display_channel.h"
#include "core/settings/settings_store.h"
#include "core/settings/text_encoding.h"
#include "core/texts/res_api.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using namespace torqwin;

namespace {

// Answers 1 to each message without showing it and keeps the texts in order, so a case can check
// the first message of a start-up and the last.
class RecordingBox : public core::IMessageBox {
 public:
  int PopMessage(const std::string& text, const core::MessageBoxOptions&) override {
    texts.push_back(text);
    return 1;
  }
  std::vector<std::string> texts;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives each case its own IPC namespace and home folder, so that named semaphores and files of one
// case, or of a test process running beside it, do not meet those of another.
class DisplayAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id plus at most 20 characters of the case name, for example "MalformedSettingsGiv".
    // Two cases of this fixture whose names begin with the same 20 characters would share a
    // namespace.
    ns_ = "app" + std::to_string(::getpid()) + "-" + std::string(info->name()).substr(0, 20);
    ::setenv("TORQWIN_IPC_NAMESPACE", ns_.c_str(), 1);
    home_ = fs::temp_directory_path() / (ns_ + "-home");
    // A run that crashed may have left a folder under the same process id.
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    // The semaphore has to be opened by name here, because the cases keep no handle to the one
    // start-up made. Open may give nothing.
    if (auto sem = platform::NamedSemaphore::Open("hSemaphore")) sem->Unlink();
    core::Display().Close();
    fs::remove_all(home_);
  }
  // The argument array points into the local string, so home has to live until InitCore returns.
  bool init() {
    const std::string home = home_.string();
    const char* argv[] = {"torqwin", "--home", home.c_str()};
    return core::CDisplayApp::InitCore(3, argv, box_);
  }

  std::string ns_;
  fs::path home_;
  RecordingBox box_;
};

TEST_F(DisplayAppTest, MalformedSettingsGiveTheMessageAndDefaultsAndAreNotRewritten) {
  std::ofstream(home_ / "Config.xml") << "<ROOT><COMMON>";
  ASSERT_TRUE(init());
  ASSERT_GE(box_.texts.size(), 1u);
  EXPECT_EQ(box_.texts[0], "Reading profile failed!");
  // No language file either: the built-in text of the resource message.
  EXPECT_EQ(box_.texts.back(), "Loading system resource failed!\nDefault resource will be used.");
  // A successful start-up saves its settings at once, as the next case shows; after a failed read
  // the broken file must stay byte for byte.
  EXPECT_EQ(readFile(home_ / "Config.xml"), "<ROOT><COMMON>");
  EXPECT_EQ(core::CDisplayApp::Values().printWay, 2);
  EXPECT_FALSE(core::CDisplayApp::Values().windowedScreen);
  EXPECT_TRUE(core::Display().HasSemaphore());
}

TEST_F(DisplayAppTest, StartupWritesRunModeAndProductAndRemovesDebugFile) {
  std::ofstream(home_ / "Config.xml")
      << "<anything><COMMON><SYSTEM SCREENMODE=\"1\"/><DBFORMAT DBFORMAT=\"1\"/></COMMON></anything>";
  std::ofstream(home_ / "debug.txt") << "old";
  ASSERT_TRUE(init());
  EXPECT_FALSE(fs::exists(home_ / "debug.txt"));
  // The default "?" tells a written "0" from a value that is missing.
  EXPECT_EQ(core::ReadSettingString("COMMON\\DEMOMODE", "MODE", "?"), "0");
  EXPECT_EQ(core::ReadSettingString("COMMON\\BTCONFIG", "ISUIORDIAG", "?"), "0");
  EXPECT_EQ(core::ReadSettingInt("COMMON\\SYSTEM", "DISPLAYUI", 0), 1);
  EXPECT_EQ(core::ReadSettingString("COMMON\\SYSTEM", "DISPLAYUINAME", ""), "Tracmon");
  EXPECT_EQ(core::ReadSettingString("COMMON\\LANGUAGE", "CURMODE", ""), "EN");
  EXPECT_TRUE(core::CDisplayApp::Values().windowedScreen);
  EXPECT_EQ(core::DatabaseTextEncoding(), 1);
  // Saved at once: the file on disk has the written values.
  EXPECT_NE(readFile(home_ / "Config.xml").find("DISPLAYUINAME=\"Tracmon\""), std::string::npos);
  // --home was given without a closing separator; the stored folder has one.
  EXPECT_EQ(core::CDisplayApp::Values().programFolder, home_.string() + platform::kSeparator);
}

TEST_F(DisplayAppTest, SemaphoreLeftTakenByACrashedRunStartsFree) {
  std::ofstream(home_ / "Config.xml") << "<R/>";
  auto stale = platform::NamedSemaphore::Create("hSemaphore");
  // The handle stays open and taken during start-up, so TryAcquire below can only succeed if
  // start-up itself makes the semaphore free.
  ASSERT_TRUE(stale && stale->TryWait());  // taken, and never given back
  ASSERT_TRUE(init());
  EXPECT_TRUE(core::Display().TryAcquire());
}

#ifndef _WIN32  // Windows gives no other process's environment: a shell of a test namespace ends none
TEST_F(DisplayAppTest, LeftOverDiagnosticProgramOfThisNamespaceIsTerminated) {
  std::ofstream(home_ / "Config.xml") << "<R/>";
  fs::copy_file("/bin/sleep", home_ / "MAKER.exe");
  // One of another shell's namespace, one of ours.
  ::setenv("TORQWIN_IPC_NAMESPACE", (ns_ + "x").c_str(), 1);
  // The child takes over the environment of the moment it is started, hence the switch around it.
  // The foreign namespace is ours plus "x", so comparing only the beginning of the name would end
  // the wrong process.
  auto foreign = platform::Process::Start((home_ / "MAKER.exe").string(), {"30"}, "");
  ::setenv("TORQWIN_IPC_NAMESPACE", ns_.c_str(), 1);
  auto ours = platform::Process::Start((home_ / "MAKER.exe").string(), {"30"}, "");
  ASSERT_TRUE(foreign && ours);
  ASSERT_TRUE(init());
  EXPECT_TRUE(ours->WaitFor(5000));
  // A wait of 0 only asks: false means the foreign process still runs after ours has ended.
  EXPECT_FALSE(foreign->WaitFor(0));
  foreign->Terminate();
  foreign->WaitFor(5000);
}
#endif

}  // namespace
