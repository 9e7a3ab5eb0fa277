// The make's adapter settings and the program's texts: what the program reads from its folders.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "obd_program.h"
#include "obd_texts.h"

namespace torqwin::obd {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty folder, named by the process number so that test programs running
// side by side don't share one. The two environment variables are cleared before and after each
// test, because a set one wins over the settings file and would hide what the test wrote.
class AdapterSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("TORQWIN_OBD_DEVICE");
    ::unsetenv("TORQWIN_OBD_BAUD");
    folder = fs::temp_directory_path() / ("obd-settings-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    ::unsetenv("TORQWIN_OBD_DEVICE");
    ::unsetenv("TORQWIN_OBD_BAUD");
    fs::remove_all(folder);
  }
  void write(const std::string& text) { std::ofstream(folder / kAdapterSettingsFile) << text; }
  fs::path folder;
};

TEST_F(AdapterSettingsTest, DefaultsFileAndEnvironmentInThatOrder) {
  AdapterSettings s = ReadAdapterSettings(folder.string());
  EXPECT_EQ(s.device, "/dev/ttyUSB0");
  EXPECT_EQ(s.baud, 38400);

  // The lines end in CR LF here, so the exact comparisons below also show that no carriage return
  // stays on the device name or spoils the number.
  write("DEVICE=/dev/rfcomm0\r\nBAUD=115200\r\n");
  s = ReadAdapterSettings(folder.string());
  EXPECT_EQ(s.device, "/dev/rfcomm0");
  EXPECT_EQ(s.baud, 115200);

  write("DEVICE=\nBAUD=12345\n");  // an empty device and an unusual speed keep the defaults
  s = ReadAdapterSettings(folder.string());
  EXPECT_EQ(s.device, "/dev/ttyUSB0");
  EXPECT_EQ(s.baud, 38400);

  ::setenv("TORQWIN_OBD_DEVICE", "/dev/pts/42", 1);
  ::setenv("TORQWIN_OBD_BAUD", "9600", 1);
  // The file still holds the empty device and the speed 12345, so both values can come only from
  // the environment.
  s = ReadAdapterSettings(folder.string());
  EXPECT_EQ(s.device, "/dev/pts/42");
  EXPECT_EQ(s.baud, 9600);
}

TEST_F(AdapterSettingsTest, WrittenWholeAndReadBack) {
  ASSERT_TRUE(WriteAdapterSettings(folder.string(), {"/dev/ttyACM1", 57600}));
  // The temporary name beside the settings file must be gone once the write has succeeded.
  EXPECT_FALSE(fs::exists(folder / (std::string(kAdapterSettingsFile) + ".tmp")));
  const AdapterSettings s = ReadAdapterSettings(folder.string());
  EXPECT_EQ(s.device, "/dev/ttyACM1");
  EXPECT_EQ(s.baud, 57600);
  // A folder that does not exist makes the write report failure; the values passed are the ones
  // just read back.
  EXPECT_FALSE(WriteAdapterSettings((folder / "missing").string(), s));
  const auto devices = CandidateDevices();
  // Only membership is checked, since the rest of the list may differ from one machine to another.
  EXPECT_NE(std::find(devices.begin(), devices.end(), "/dev/ttyUSB0"), devices.end());
  EXPECT_NE(std::find(devices.begin(), devices.end(), "/dev/rfcomm0"), devices.end());
}

TEST(Texts, GermanFileWithLinesAndArguments) {
  Texts german;
  ASSERT_TRUE(german.Load(TORQWIN_SOURCE_DIR "/resources/obd-ii/DE/TEXTS.txt"));
  EXPECT_EQ(german("Trouble codes"), "Fehlercodes");
  // The lookup uses the text with its placeholder, "ECU %1"; the argument goes into the German
  // text found for it.
  EXPECT_EQ(german("ECU %1", "7E8"), "Steuergerät 7E8");
  // A text without a translation comes back as it was given. The status loop below relies on this:
  // a message missing from the file would equal its English text and fail.
  EXPECT_EQ(german("Not in the file"), "Not in the file");
  // A text of several lines is found by its English lines and keeps its own.
  const std::string question = german(
      "Clear the trouble codes of all control units?\n\nClearing also erases the freeze frame data and resets "
      "the readiness monitors: they must run again in normal driving before the vehicle passes an emissions "
      "inspection. The MIL goes off and the distance and time since clearing start again from zero. "
      "Permanent codes stay until the control unit has seen the fault gone.\n\nEngine off, ignition on.");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // two line breaks in it show that the translation keeps its empty line.
  EXPECT_EQ(question.rfind("Die Fehlercodes aller Steuergeräte löschen?\n\n", 0), 0u) << question;
  // Every status message has its German text.
  for (ElmStatus s : {ElmStatus::NoData, ElmStatus::Unknown, ElmStatus::Stopped, ElmStatus::UnableToConnect,
                      ElmStatus::BusInit, ElmStatus::BusError, ElmStatus::Silent, ElmStatus::Garbled})
    EXPECT_NE(german(StatusMessage(s)), StatusMessage(s)) << static_cast<int>(s);
  Texts english;
  // After a failed load the object still works: it returns the English text and still fills in the
  // arguments.
  EXPECT_FALSE(english.Load("/nonexistent/TEXTS.txt"));
  EXPECT_EQ(english("Adapter %1", "x"), "Adapter x");
}

}  // namespace
}  // namespace torqwin::obd
