// Request 255, the database version check and the unit table with a QApplication created under a
// comma-decimal locale ("8,9" is what "%.1f" gives there): every number of the protocol and the
// files must still read and write "." as the decimal point.
#include "comma_locale.h"

#include <QApplication>
#include <QLocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/common/number_text.h"
#include "core/common/request_codes.h"
#include "core/diagnosis/dispatcher.h"
#include "core/launch/launch_files.h"
#include "core/settings/settings_store.h"
#include "core/settings/unit_conversion.h"
#include "core/state/session_values.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "core/vehicledata/writer/vehicle_data_writer.h"
#include "platform/named_semaphore.h"

using namespace torqwin;

namespace {

// Filled by main before the tests run; empty means the comma locale is ready, any other text makes
// each test of the fixture skip with it.
std::string g_skipReason;

// The dispatcher needs a screen host; this one stays on screen 0 and ignores every order, so no
// window is involved.
class Host : public core::IScreenHost {
 public:
  int GetCurrentScreenId() const override { return 0; }
  int SwitchScreen(int, bool) override { return 1; }
  void LoadRequest(int) override {}
  void SetNavigationBusy(bool) override {}
  std::string MainWindowTitle() const override { return "Tracmon"; }
  void ClearNavigationTrail() override {}
};

// Answers 1 at once instead of showing a box, so a message cannot hold up the test.
class Box : public core::IMessageBox {
 public:
  int PopMessage(const std::string&, const core::MessageBoxOptions&) override { return 1; }
};

class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so no test can pass
    // under a locale that writes "." anyway.
    if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
    ASSERT_TRUE(locale_test::CommaDecimalActive()) << "the application did not take the desktop locale";
  }
};

TEST_F(CommaLocaleTest, StartOfDiagnosisReadsTheVersionAndAnswersEightPointNine) {
  core::CurrentSession() = core::SessionValues{};
  core::CurrentSession().vehicleDataDirectory = "/scan/A/";
  ASSERT_TRUE(core::Display().CreateSemaphore());
  ASSERT_TRUE(core::Display().CreateMapping("Tracmon"));
  const auto buf = core::Display().Buffer();
  // The length is given because the text holds NULs: 2 + 5 + 4 = 11 bytes. The literals stay apart
  // because "\01" in one literal would be read as a single octal escape.
  const std::string payload = std::string(
      "x\0"
      "1.02\0"
      "2.5\0",
      11);
  // The request code goes in byte 2 and the strings start at byte 4, where the answer is read back
  // too.
  std::copy(payload.begin(), payload.end(), buf.begin() + 4);
  buf[2] = core::request::kStartOfDiagnosis;

  Host host;
  Box box;
  core::RequestDispatcher dispatcher(core::Display(), core::CurrentSession(), host, box, [](int) {});
  dispatcher.OnDisplayRequest(platform::PendingReply{});

  EXPECT_DOUBLE_EQ(core::CurrentSession().expectedDatabaseVersion, 1.02);
  EXPECT_DOUBLE_EQ(core::CurrentSession().secondStartNumber, 2.5);
  // Copied by length to keep the NULs. Were there no byte 2, find() + 1 would wrap to 0 and the
  // comparison would fail without throwing.
  const std::string answer(reinterpret_cast<const char*>(buf.data()) + 4, 24);
  // directory, "EN", "", "0", unit 0, 2, then the version text.
  EXPECT_EQ(answer.substr(answer.find('\x02') + 1, 4), std::string("8.9\0", 4));

  if (auto sem = platform::NamedSemaphore::Open("hSemaphore")) sem->Unlink();
  core::Display().Close();
}

TEST_F(CommaLocaleTest, DatabaseOfTheRequestedVersionOpens) {
  core::vehicledata::DbDefinition definition;
  definition.versionBytes = {0x00, 0x01, 0x02, 0x00};  // 1.02
  definition.records.push_back({{0, 0, 0, 0, 0, 1}, {std::string("text\0", 5)}});
  auto bytes = core::vehicledata::BuildVehicleDb(definition, nullptr);
  ASSERT_TRUE(bytes);
  // The version goes through LeadingDouble as text; a parser that follows the locale would stop at
  // the "." and expect 1 instead of 1.02.
  core::SetExpectedDbVersion(core::LeadingDouble("1.02"));
  core::VehicleDbFile db;
  EXPECT_TRUE(db.OpenBytes(*bytes)) << "error " << db.LastHeaderError();
  core::SetExpectedDbVersion(1.01);
}

TEST_F(CommaLocaleTest, UnitTableConvertsDecimalValues) {
  // 20.5 °C is 20.5 * 9 / 5 + 32 = 68.9 °F; cut at the "." it would be 20 and give 68.
  struct Case {
    int mode;
    const char* value;
    const char* unit;
    const char* expected;
  } cases[] = {
      {core::kUnitImperial, "20.5", "\u00B0C", "68.9"}, {core::kUnitMetric, "50.0", "deg F", "10"},
      {core::kUnitMetric, "62.1", "mph", "100"},        {core::kUnitImperial, "2.54", "cm", "1.00"},
      {core::kUnitImperial, "100,5", "km/h", "62"},  // the number before the comma
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.unit);
    core::SetUnitMode(c.mode);
    EXPECT_EQ(core::ConvertUnitValue(c.value, c.unit), c.expected);
  }
  // The unit mode outlives the loop, so it is put back for whatever runs next.
  core::SetUnitMode(core::kUnitMetric);
}

TEST_F(CommaLocaleTest, VersionLinesOrderByTheirNumbers) {
  // "10.20" must not read as 10: the launch screen sorts its version list by these numbers.
  EXPECT_FLOAT_EQ(core::VersionNumberOf("V10.20"), 10.2f);
  // The leading "V" is optional. By number 10.20 ranks above 9.50; compared as text it would rank
  // below.
  EXPECT_FLOAT_EQ(core::VersionNumberOf("9.50"), 9.5f);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs neither the locale nor a QApplication, so it returns before both.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The process id in the namespace keeps runs side by side from sharing a channel; a value set
  // from outside is kept.
  if (qEnvironmentVariableIsEmpty("TORQWIN_IPC_NAMESPACE"))
    qputenv("TORQWIN_IPC_NAMESPACE", QByteArray("comma-locale-") + QByteArray::number(::getpid()));
  g_skipReason = locale_test::PrepareCommaLocale();
  if (g_skipReason.empty()) {
    // The desktop's locale, as a German user's session sets it.
    ::setenv("LC_ALL", locale_test::kCommaLocale, 1);
    ::setenv("LANG", locale_test::kCommaLocale, 1);
  }
  // On Unix the constructor takes the C locale from the environment, so LC_ALL and LANG must be
  // set before it.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
