// Crash reports of child processes that install the handler and are then killed with SIGSEGV or
// SIGABRT (and one that aborts by itself): the child still dies of its signal, and its report is
// readable and complete. Then which reports the next start offers.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "core/settings/settings_store.h"
#include "core/support/crash_reports.h"
#include "platform/crash_handler.h"

namespace torqwin::core {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/torqwin-crash-XXXXXX";
    folder_ = std::string(::mkdtemp(pattern)) + "/";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A child with the handler installed, on screen 295 after request 20; `sig` is sent by this
  // process once the child is ready, or 0: the child aborts by itself. Returns the wait status.
  int crashChild(int sig) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      platform::InstallCrashHandler({CrashFolder(folder_), "0.1.0", "Build Jan  3 2027 10:00:00"});
      platform::SetCrashScreen(295);
      platform::SetCrashRequest(20);
      if (sig == 0) std::abort();
      const char byte = 1;
      (void)!::write(ready[1], &byte, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    if (sig != 0 && ::read(ready[0], &byte, 1) == 1) ::kill(pid, sig);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  std::string folder_;
};

TEST_F(CrashReportTest, KilledChildLeavesACompleteReportAndStillDiesOfItsSignal) {
  struct Case {
    int send;
    int dies;
    const char* signal;
  } cases[] = {{SIGSEGV, SIGSEGV, "Signal: 11 (SIGSEGV)"},
               {SIGABRT, SIGABRT, "Signal: 6 (SIGABRT)"},
               {0, SIGABRT, "Signal: 6 (SIGABRT)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    fs::remove_all(CrashFolder(folder_));
    const int status = crashChild(c.send);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.dies);
    const auto reports = ListCrashReports(folder_);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(fs::path(reports[0]).filename().string().starts_with("crash-20"));
    const std::string text = readFile(reports[0]);
    for (const char* line : {"Torqwin crash report\n", "Version: 0.1.0\n", "Build: Build Jan  3 2027 10:00:00\n",
                             "Screen: 295\n", "Last request: 20\n", "Stack:\n#0 0x", "Modules:\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_NE(text.find(c.signal), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("End of report\n")) << text;
    // Frames name their module and the offset inside it: this test program is among them.
    const std::string self = fs::canonical("/proc/self/exe").string();
    EXPECT_NE(text.find(self + "+0x"), std::string::npos) << text;
  }
}

TEST_F(CrashReportTest, NextStartOffersOnlyReportsNewerThanTheLastOffered) {
  fs::create_directories(CrashFolder(folder_));
  for (const char* name : {"crash-20270101-100000-1.txt", "crash-20270102-100000-2.txt", "other.txt"})
    std::ofstream(CrashFolder(folder_) + name) << "x";
  std::ofstream(folder_ + "Config.xml") << "<CONFIG/>";
  SettingsStore store;
  ASSERT_TRUE(store.Load(folder_ + "Config.xml"));
  auto offered = UnofferedCrashReports(folder_, store);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_TRUE(offered.back().ends_with("crash-20270102-100000-2.txt"));
  ASSERT_TRUE(MarkCrashReportsOffered(offered, store));
  EXPECT_TRUE(UnofferedCrashReports(folder_, store).empty()) << "offered once";
  std::ofstream(CrashFolder(folder_) + "crash-20270103-100000-3.txt") << "x";
  offered = UnofferedCrashReports(folder_, store);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_TRUE(offered[0].ends_with("crash-20270103-100000-3.txt"));
}

}  // namespace
}  // namespace torqwin::core
