// Two shells' window endpoints in sequence, in one IPC namespace made for the test.
#include "platform/message_window.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ipc_names.h"

using namespace torqwin;

namespace {

class WindowEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("TORQWIN_IPC_NAMESPACE", ("wnd-" + std::to_string(::getpid())).c_str(), 1); }
  void TearDown() override {
    if (auto dir = platform::WindowFolder(false)) std::filesystem::remove_all(*dir);
  }
};

TEST_F(WindowEndpointTest, SecondInstanceIsToldAndTheClosingOneKeepsTheNewEndpoint) {
  auto first = platform::MessageWindow::Create("Tracmon");
  ASSERT_TRUE(first);

  // A start while the first runs: refused, and told why.
  std::string error;
  EXPECT_FALSE(platform::MessageWindow::Create("Tracmon", &error));
  EXPECT_NE(error.find("another shell"), std::string::npos) << error;
  EXPECT_NE(error.find(*platform::IpcNamespace()), std::string::npos) << error;
  EXPECT_TRUE(platform::FindWindow("Tracmon")) << "the refused start left the first endpoint alone";

  // The first one is closing: its endpoint is already gone when the next shell starts, and the
  // first window object is destroyed only after that.
  std::filesystem::remove(first->Path());
  auto second = platform::MessageWindow::Create("Tracmon", &error);
  ASSERT_TRUE(second) << error;
  first.reset();
  EXPECT_TRUE(std::filesystem::exists(second->Path())) << "the closing shell removed the new endpoint";
  EXPECT_TRUE(platform::FindWindow("Tracmon"));

  // The second closes in turn: its own endpoint goes, and a third starts cleanly.
  second.reset();
  EXPECT_FALSE(platform::FindWindow("Tracmon"));
  auto third = platform::MessageWindow::Create("Tracmon", &error);
  EXPECT_TRUE(third) << error;
}

}  // namespace
