// The real shell with one hook: on its first run it asks for a restart as soon as the main page
// shows; on the run that follows it checks its own window endpoint and display semaphore, writes
// what it found to "restart-result.txt" in its program folder and exits.
#include <QCoreApplication>
#include <QTimer>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "core/app/restart.h"
#include "core/channel/display_channel.h"
#include "platform/message_window.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "ui/app/shell.h"

int main(int argc, char* argv[]) {
  using namespace torqwin;
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += std::string(argv[i]) + "\n";
  ui::ShellHooks hooks;
  hooks.started = [&](ui::CMainFrame&) {
    const std::string marker = platform::GetProgramFolder() + "restart-first-run.txt";
    if (!platform::FileExists(marker)) {
      std::ofstream(marker) << ::getpid() << "\n";
      QTimer::singleShot(0, [] { core::RequestRestart(); });
      return;
    }
    // The endpoint answers only while the event loop runs: ask from a thread.
    std::thread([arguments] {
      std::string endpoint = "no endpoint";
      if (auto client = platform::MessageClient::Connect(core::kMainWindowTitle)) {
        endpoint = client->Send(0x0400, 0, 0, 10000) ? "answered" : "no answer";
      }
      const bool semaphore = platform::NamedSemaphore::Open(core::kDisplaySemaphoreName) != nullptr;
      std::ofstream(platform::GetProgramFolder() + "restart-result.txt")
          << "pid " << ::getpid() << "\nfolder " << platform::GetProgramFolder() << "\nendpoint " << endpoint
          << "\nsemaphore " << (semaphore ? "open" : "missing") << "\nargs\n"
          << arguments;
      QMetaObject::invokeMethod(
          qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }).detach();
  };
  return ui::shellMain(argc, argv, hooks);
}
