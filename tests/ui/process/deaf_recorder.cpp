// A stand-in screen recorder for the tests that does not obey: it owns the window
// "ScreenRecorder", answers start, pause and continue, but never answers stop nor closes.
#include <cstdio>
#include <poll.h>

#include "platform/message_window.h"

int main() {
  using namespace torqwin::platform;
  std::string error;
  auto window = MessageWindow::Create("ScreenRecorder", &error);
  if (!window) {
    std::fprintf(stderr, "deaf_recorder: %s\n", error.c_str());
    return 2;
  }
  window->SetHandler([](const WindowMessage& m, PendingReply reply) {
    if (m.wParam != 3) reply.Answer(1);
  });
  for (;;) {
    pollfd fd{window->WaitFd(), POLLIN, 0};
    ::poll(&fd, 1, -1);
    window->ProcessEvents();
  }
}
