// The shell: start-up without a window, fonts, the main frame on the main page, the event loop,
// then the exit steps.
#include <QApplication>
#include <cstdio>

#include "core/app/display_app.h"
#include "core/launch/launch_model.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "ui/catalogue/start_dlg.h"
#include "ui/dialogs/pop_msg_box.h"
#include "ui/frame/main_frame.h"
#include "ui/resources/ui_fonts.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Torqwin"));
  QApplication::setOrganizationName(QStringLiteral("Halvorn"));

  torqwin::ui::PopMsgBox messageBox;
  torqwin::core::CDisplayApp::InitCore(argc, argv, messageBox);
  torqwin::core::SetVehicleDataMessageBox(&messageBox);
  const auto& values = torqwin::core::CDisplayApp::Values();
  torqwin::ui::UiFonts::Init(QString::fromStdString(values.fontFaceName));
  QApplication::setFont(torqwin::ui::UiFonts::DefaultText());

  // Splash: the catalogue scan with its splash dialog runs here, before the main frame.
  torqwin::core::ConfigureShellLink();
  {
    torqwin::ui::CStartDlg splash;
    splash.exec();
  }

  torqwin::ui::CMainFrame::Options options;
  options.windowedScreen = values.windowedScreen;
  torqwin::ui::CMainFrame frame(messageBox, options);
  messageBox.setParent(&frame);
  std::string error;
  if (!frame.startChannel(&error)) {
    // Without its window endpoint no diagnostic program can reach the shell: say so plainly.
    std::fprintf(stderr, "torqwin: display channel not available: %s\n", error.c_str());
    messageBox.PopMessage("Diagnosis is not available: " + error, {.buttonCount = 1});
  }
  frame.SwitchScreen(torqwin::core::screen::kMainPage, true);
  frame.show();
  frame.raise();
  frame.activateWindow();

  const int code = QApplication::exec();
  torqwin::core::CDisplayApp::ExitCore();
  return code;
}
