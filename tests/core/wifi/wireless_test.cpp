// The rules of the wireless set-up that need no peer: the passphrase, the built-in names and key
// kept as settings, and the restart flag, against the real settings store and its file.
#include "core/wifi/wireless.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/settings/settings_store.h"
#include "core/wifi/check_connect_model.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace torqwin::core {
namespace {

// A name of eight or more characters gives its last eight, and a shorter one gives the key passed
// in. "HF-LPT120" has nine, so only its H is dropped.
TEST(WifiPassphrase, LastEightCharactersOrTheDefaultKey) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"", "13572468"},
      {"VCI1234", "13572468"},       // seven: below the boundary
      {"ABCDEFGH", "ABCDEFGH"},      // eight: the whole name
      {"HF-LPT120", "F-LPT120"},     // nine
      {"TQ0012345678", "12345678"},  // twelve
  };
  for (const Case& c : cases) EXPECT_EQ(WifiPassphrase(c.name, "13572468"), c.expected) << c.name;
  // The fallback is the argument itself, not a fixed built-in key.
  EXPECT_EQ(WifiPassphrase("SHORT", "24681357"), "24681357");
}

class WifiSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("wifi-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Every call writes a complete new file and loads it, so settings from an earlier call in the
  // same test do not carry over.
  void load(const std::string& common) {
    const std::string path = (dir_ / "Config.xml").string();
    ASSERT_TRUE(platform::WriteFileAtomically(path, "<CONFIG><COMMON>" + common + "</COMMON></CONFIG>"));
    ASSERT_TRUE(LoadSettings(path));
  }
  fs::path dir_;
};

TEST_F(WifiSettingsTest, DefaultKeyAndFactoryNameAreSettingsWithTheBuiltInValues) {
  load("");
  EXPECT_EQ(ReadWifiKeys().defaultKey, "13572468");
  EXPECT_EQ(ReadWifiKeys().factorySsid, "HF-LPT120");
  load("<WIFI DEFAULTKEY=\"24681357\" FACTORYSSID=\"HF-LPT230\"/>");
  EXPECT_EQ(ReadWifiKeys().defaultKey, "24681357");
  EXPECT_EQ(ReadWifiKeys().factorySsid, "HF-LPT230");
  // An empty attribute counts as a missing one, so neither value can be blanked by the settings
  // file.
  load("<WIFI DEFAULTKEY=\"\" FACTORYSSID=\"\"/>");
  EXPECT_EQ(ReadWifiKeys().defaultKey, "13572468");
  EXPECT_EQ(ReadWifiKeys().factorySsid, "HF-LPT120");
}

TEST_F(WifiSettingsTest, RestartFlagIsTakenOnceAndReset) {
  load("<RESTART MODE=\"1\"/>");
  EXPECT_TRUE(TakeRestartFlag());
  // Taking the flag writes "0" back to the settings, which is why the second call returns false.
  EXPECT_EQ(ReadSettingString("COMMON\\RESTART", "MODE", ""), "0");
  EXPECT_FALSE(TakeRestartFlag());
  load("");
  EXPECT_FALSE(TakeRestartFlag());
  // The entry still yields the default passed in, so taking an absent flag does not create it.
  EXPECT_EQ(ReadSettingString("COMMON\\RESTART", "MODE", "absent"), "absent");  // nothing written
  load("<RESTART MODE=\"2\"/>");
  // Only the value 1 requests a restart; other numbers do not count as set.
  EXPECT_FALSE(TakeRestartFlag());
}

TEST(WifiState, WithoutAServiceEveryQueryIsZeroAndStored) {
  SetWirelessService(nullptr);
  // A different state is stored first, so the last check can tell that the query has overwritten
  // it and not just returned its result.
  SetWifiState(kWifiConnected);
  EXPECT_EQ(QueryAndStoreWifiState("TQ12345678"), kWifiNoService);
  EXPECT_EQ(WifiState(), kWifiNoService);
}

}  // namespace
}  // namespace torqwin::core
