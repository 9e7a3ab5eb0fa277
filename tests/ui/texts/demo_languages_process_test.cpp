// The demo diagnostic program of each language folder, in its own process against the real
// shell window set to that language: its menus and trouble-code statuses come in the language
// the shell answers to the start of diagnosis, the trouble-code descriptions from the folder's
// database, and the shell's own headers from the language file.
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/channel/display_channel.h"
#include "core/settings/settings_store.h"
#include "core/state/session_values.h"
#include "core/texts/res_api.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "ui/base/button_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/own_channel.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/scripted_message_box.h"
#include "ui/test_session.h"
#include "ui/wait_until.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace fs = std::filesystem;

namespace torqwin::ui {
namespace {

const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("i35-ui-demo-languages-"));

struct Case {
  const char* code;
  const char* firstSystem;     // the program's first menu row
  const char* diagnosticItem;  // its "Diagnostic screens" row
  const char* readCodes;       // "Read trouble codes"
  const char* p0100;           // the database's description of P0100
  const char* current;         // the program's status "Current"
  const char* codeHeader;      // the shell's header of the code column
  const char* helpStart;       // the repair help message of P0100
};
const Case kCases[] = {
    {"EN", "Engine control module", "Diagnostic screens", "Read trouble codes",
     "Mass or volume air flow circuit malfunction", "Current", "DTC", "P0100: check the air flow sensor"},
    {"FR", "Calculateur moteur", "Écrans de diagnostic", "Lire les codes défauts",
     "Circuit du débitmètre d'air massique ou volumique défaillant", "Présent", "Code défaut",
     "P0100: vérifiez le connecteur du débitmètre d'air"},
    {"RU", "Блок управления двигателем", "Экраны диагностики", "Чтение кодов неисправностей",
     "Неисправность цепи датчика массового или объёмного расхода воздуха", "Текущий", "Код неисправности",
     "P0100: проверьте разъём датчика расхода воздуха"},
    {"JP", "エンジン制御ユニット", "診断画面", "故障コード読み取り", "マスエアフロー回路の故障", "現在", "故障コード",
     "P0100: エアフローセンサーのコネクター"},
};
const std::string kDemo = std::string(TORQWIN_DEMO_DIR) + "/";

void PrintTo(const Case& c, std::ostream* os) { *os << c.code; }

class DemoLanguagesTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    home_ = fs::temp_directory_path() / ("i35-demo-languages-" + std::to_string(::getpid()));
    fs::create_directories(home_);
    ASSERT_TRUE(platform::WriteFileAtomically(
        (home_ / "Config.xml").string(),
        std::string("<Config><COMMON><LANGUAGE CURMODE=\"") + c.code + "\"/></COMMON></Config>"));
    ASSERT_TRUE(core::LoadSettings((home_ / "Config.xml").string()));
    core::CResAPI::SetLanguage(c.code);
    core::CResAPI::SetAppPath(kDemo);
    ASSERT_TRUE(core::CResAPI::LoadStringResource());
    ASSERT_EQ(core::CResAPI::GetLanguage(), c.code);
    // The launch sets the make folder of the language as the vehicle data directory.
    core::SetVehicleDataDirectory(kDemo + "SCAN/EUROPE/DEMO/" + c.code + "/");

    core::DisplayChannel& channel = core::Display();
    if (!channel.HasSemaphore()) channel.CreateSemaphore();
    if (!channel.HasBuffer()) channel.CreateMapping("Tracmon");
    frame_ =
        std::make_unique<CMainFrame>(torqwin::test::TestSession(), box_, CMainFrame::Options{false, QSize(1024, 700)});
    frame_->show();
    frame_->SwitchScreen(286, true);
  }
  void TearDown() override {
    if (maker_ && maker_->Running()) {
      maker_->Terminate();
      maker_->WaitFor(test::kEventuallyMs);
    }
    core::CurrentSession().diagnosticProcess.reset();
    frame_.reset();
    core::Display().ReleaseChannel();  // the repair help the program waited on held it
    core::CResAPI::SetLanguage("EN");
    core::CResAPI::SetAppPath(home_.string() + "/");  // no language file: the built-in table
    core::CResAPI::LoadStringResource();
    fs::remove_all(home_);
  }

  // The MAKER.exe of the language folder, as the launch starts it.
  void startMaker() {
    std::string error;
    ASSERT_TRUE(frame_->startChannel(&error)) << error;
    const std::string program = kDemo + "SCAN/EUROPE/DEMO/" + GetParam().code + "/MAKER.exe";
    ASSERT_TRUE(platform::FileExists(program)) << program;
    maker_ = platform::Process::Start(program, {}, "", &error);
    ASSERT_NE(maker_, nullptr) << error;
    core::CurrentSession().diagnosticProcess = maker_;
  }
  CMultiCtrl* menu() { return static_cast<CMenuView*>(frame_->view(137))->list(); }
  bool menuShows(const char* firstItem) {
    return frame_->GetCurrentScreenId() == 137 && menu()->RowCount() > 0 &&
           menu()->GetCellText(0, 0) == QString::fromUtf8(firstItem) &&
           !static_cast<CMenuView*>(frame_->view(137))->model().Answering();
  }
  bool clickItem(const char* text) {
    for (int row = 0; row < menu()->RowCount(); ++row) {
      if (menu()->GetCellText(row, 0) != QString::fromUtf8(text)) continue;
      menu()->ShowRow(row);
      QTest::mouseClick(menu(), Qt::LeftButton, {}, menu()->rowRect(row).center());
      return true;
    }
    return false;
  }

  test::ScriptedMessageBox box_;
  std::unique_ptr<CMainFrame> frame_;
  std::shared_ptr<platform::Process> maker_;
  fs::path home_;
};

TEST_P(DemoLanguagesTest, MenusAndTroubleCodesInTheShellsLanguage) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startMaker());
  ASSERT_EVENTUALLY(menuShows(c.firstSystem)) << menu()->GetCellText(0, 0).toStdString();
  ASSERT_TRUE(clickItem(c.diagnosticItem));
  ASSERT_EVENTUALLY(menuShows(c.readCodes));
  ASSERT_TRUE(clickItem(c.readCodes));

  auto* dtc = static_cast<CDtcView*>(frame_->view(138));
  ASSERT_EVENTUALLY(frame_->GetCurrentScreenId() == 138 && !dtc->parsePending() && dtc->list()->RowCount() > 20);
  EXPECT_EQ(dtc->list()->GetCellText(0, 0), "P0100");
  EXPECT_EQ(dtc->list()->GetCellText(0, 1), QString::fromUtf8(c.p0100));
  EXPECT_EQ(dtc->list()->GetCellText(0, 2), QString::fromUtf8(c.current));
  EXPECT_EQ(QString::fromStdString(dtc->list()->list().HeaderText(0)), QString::fromUtf8(c.codeHeader));

  // A row click: the program answers with its repair help in the same language.
  QTest::mouseClick(dtc->list(), Qt::LeftButton, {}, dtc->list()->rowRect(0).center());
  auto* message = static_cast<CMsgView*>(frame_->view(164));
  ASSERT_EVENTUALLY(frame_->GetCurrentScreenId() == 164 &&
                    message->messageText().startsWith(QString::fromUtf8(c.helpStart)));
}

INSTANTIATE_TEST_SUITE_P(DemoLanguages, DemoLanguagesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.code); });

}  // namespace
}  // namespace torqwin::ui
