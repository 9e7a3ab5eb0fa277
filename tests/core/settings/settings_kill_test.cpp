// The process saving the settings file is killed at any moment: the file afterwards is the old
// version or the new one, whole, and the next start reads it.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/settings/settings_store.h"
#include "platform/paths.h"

extern char** environ;

namespace torqwin::core {
namespace {

constexpr size_t kValueLength = 200000;  // long enough that a save takes a while

class SettingsKillTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/torqwin-settings-kill-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    folder_ = made;
    path_ = folder_ + "/Config.xml";
    ASSERT_TRUE(platform::WriteFileAtomically(
        path_,
        "<CONFIG><COMMON><LANGUAGE CURMODE=\"EN\"/><CHAOS VALUE=\"old\"/></COMMON><KEEP LAST=\"1\"/></CONFIG>\n"));
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Starts the probe and kills it right after it reports save number `saves` (0: as soon as it
  // has started); returns the number of the last save it reported.
  int runAndKill(int saves) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = SETTINGS_SAVE_PROBE, length = std::to_string(kValueLength);
    char* argv[] = {program.data(), path_.data(), length.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      return -1;
    }
    int last = 0;
    std::FILE* lines = ::fdopen(out[0], "r");
    char line[64];
    while (last < saves && lines && std::fgets(line, sizeof line, lines)) std::sscanf(line, "saved %d", &last);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (lines) std::fclose(lines);
    return last;
  }

  std::string folder_;
  std::string path_;
};

TEST_P(SettingsKillTest, FileIsTheOldOrTheNewVersionAndLoads) {
  const int saves = GetParam();
  const int last = runAndKill(saves);
  ASSERT_EQ(last, saves);
  SettingsStore store;
  ASSERT_TRUE(store.Load(path_));
  const std::string value = store.ReadString("COMMON\\CHAOS", "VALUE", "");
  // The save reported last, or the one after it if it was complete when the kill came.
  const auto version = [](int n) { return n == 0 ? std::string("old") : std::string(kValueLength, n % 2 ? 'a' : 'b'); };
  EXPECT_TRUE(value == version(last) || value == version(last + 1)) << "value of " << value.size() << " bytes";
  EXPECT_EQ(store.ReadString("KEEP", "LAST", ""), "1");
  EXPECT_EQ(store.ReadString("COMMON\\LANGUAGE", "CURMODE", ""), "EN");
}

// Killed before its first save ends, and after the 1st, 2nd and 7th.
INSTANTIATE_TEST_SUITE_P(KilledAfterSaves, SettingsKillTest, ::testing::Values(0, 1, 2, 7));

}  // namespace
}  // namespace torqwin::core
