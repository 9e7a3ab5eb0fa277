// The restart request and what a restart that cannot start leaves behind. (A restart that
// starts replaces the process; tests/ui/process covers it with the real shell.)
#include "core/app/restart.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace torqwin::core {
namespace {

TEST(Restart, RequestCallsTheHandlerOnceAndIsRemembered) {
  int calls = 0;
  SetRestartHandler([&] { ++calls; });
  EXPECT_FALSE(RestartRequested());
  RequestRestart();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(RestartRequested());
  ClearRestartRequest();
  SetRestartHandler({});
  RequestRestart();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(RestartRequested());
  ClearRestartRequest();
}

TEST(Restart, ARestartThatCannotStartSaysWhyOnStandardErrorAndInTheLog) {
  const fs::path home = fs::temp_directory_path() / ("restart-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  platform::SetProgramFolder(home.string() + "/");
  const char* const noArguments[] = {nullptr};
  ::testing::internal::CaptureStderr();
  const std::string reason = RestartProgram(noArguments);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reason.find("could not be started"), std::string::npos) << reason;
  EXPECT_NE(err.find(reason), std::string::npos) << err;
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile((home / "Commlog.dat").string(), log));
  EXPECT_NE(log.find(reason), std::string::npos) << log;
  fs::remove_all(home);
}

}  // namespace
}  // namespace torqwin::core
