#include "ui/app/shell.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "core/app/display_app.h"
#include "core/app/restart.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/launch/launch_model.h"
#include "core/online/server_api.h"
#include "core/screens/screen_table.h"
#include "core/sessions/session_recorder.h"
#include "core/support/crash_reports.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/wifi/wireless.h"
#include "platform/crash_handler.h"
#include "platform/paths.h"
#include "ui/catalogue/start_dlg.h"
#include "ui/dialogs/pop_msg_box.h"
#include "ui/frame/main_frame.h"
#include "ui/online/online_calls.h"
#include "ui/resources/look.h"
#include "ui/resources/ui_fonts.h"
#include "ui/support/support_bundle_task.h"
#include "ui/support/support_commands.h"
#include "ui/wifi/nm_wireless_service.h"

namespace torqwin::ui {

namespace {

int runShell(int argc, char* argv[], const ShellHooks& hooks) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Torqwin"));
  QApplication::setOrganizationName(QStringLiteral("Halvorn"));

  core::MarkUserInterfaceThread();  // no server call may run on this thread
  PopMsgBox messageBox;
  core::CDisplayApp::InitCore(argc, argv, messageBox);
  core::SetVehicleDataMessageBox(&messageBox);
  const auto& values = core::CDisplayApp::Values();
  // From here on a fatal signal leaves a report in "Crash/" of the program folder.
  platform::InstallCrashHandler(
      {core::CrashFolder(values.programFolder), SupportBundleTask::shellVersion(), values.buildText});
  UiFonts::init(QString::fromStdString(values.fontFaceName), values.fontCharset);
  QApplication::setFont(UiFonts::defaultText());

  // The running diagnosis (one at a time: over the process-wide values and display channel),
  // handed to the frame and through it to every view.
  core::DiagnosisSession session(core::CurrentSession(), core::Display());

  // Splash: the catalogue scan with its splash dialog runs here, before the main frame.
  core::ConfigureShellLink(session.Values());
  {
    CStartDlg splash;
    splash.exec();
  }

  // The wireless service of the VCI Connect page and the version dialog.
  NmWirelessService wireless;
  core::SetWirelessService(&wireless);

  // The record of every diagnosis, kept with the diagnosis's state; written on its own thread.
  session.Values().session = std::make_shared<core::SessionRecorder>(platform::GetProgramFolder());

  look::setTextSize(values.textSize);  // before the frame is laid out: it scales by it
  CMainFrame::Options options;
  options.windowedScreen = values.windowedScreen;
  CMainFrame frame(session, messageBox, options);
  messageBox.setParent(&frame);
  std::string error;
  if (!frame.startChannel(&error)) {
    // Without its window endpoint no diagnostic program can reach the shell: say so plainly.
    std::fprintf(stderr, "torqwin: display channel not available: %s\n", error.c_str());
    messageBox.PopMessage("Diagnosis is not available: " + error, {.buttonCount = 1});
  }
  frame.SwitchScreen(core::screen::kMainPage, true);
  frame.show();
  frame.raise();
  frame.activateWindow();

  // A restart ends a running diagnosis and leaves the event loop without the exit question;
  // the exit sequence below then runs as for any exit.
  core::SetRestartHandler([&session] {
    session.Abort();
    QCoreApplication::exit(0);
  });
  if (hooks.started) hooks.started(frame);
  // A report left by a crash of an earlier run is offered once the main page shows.
  QTimer::singleShot(0, &frame, [&frame, &messageBox, &values, &session] {
    offerCrashReports(&frame, messageBox, values.programFolder, {}, &session);
  });

  const int code = QApplication::exec();
  // No server call outlives the window by more than two seconds (a silent server included).
  shutdownOnlineCalls();
  session.End();  // a diagnosis still running is recorded as aborted; what is queued is written
  core::SetRestartHandler({});
  core::SetWirelessService(nullptr);
  messageBox.setParent(nullptr);
  core::CDisplayApp::ExitCore();
  return code;
}

}  // namespace

int shellMain(int argc, char* argv[], const ShellHooks& hooks) {
  // "--link-check" and "--support-bundle FILE" run without a window.
  if (const auto code = runSupportCommand(argc, argv)) return *code;
  const int code = runShell(argc, argv, hooks);
  if (!core::RestartRequested()) return code;
  // Only returns when the new program could not be started; the reason has been reported.
  core::RestartProgram(argv);
  return 1;
}

}  // namespace torqwin::ui
