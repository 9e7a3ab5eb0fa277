// Feeds arbitrary display-buffer contents to the request dispatcher: every request code it
// answers itself (texts, start, end, folders, modal message) and the hand-over of screen codes.
// The input fills the buffer from offset 0; the rest of the buffer is filled with a non-zero
// byte so that unterminated strings run to the very end of the buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/channel/dispatcher.h"
#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "platform/named_semaphore.h"

using namespace torqwin;

namespace {

class NullHost : public core::IScreenHost {
 public:
  int GetCurrentScreenId() const override { return current; }
  int SwitchScreen(int id, bool) override { return current = id; }
  void LoadRequest(int) override { core::Display().ReleaseChannel(); }
  void SetNavigationBusy(bool) override {}
  std::string MainWindowTitle() const override { return core::kMainWindowTitle; }
  void ClearNavigationTrail() override {}
  int current = core::screen::kVehicleSelection;
};

class NullBox : public core::IMessageBox {
 public:
  int PopMessage(const std::string& text, const core::MessageBoxOptions&) override {
    return static_cast<int>(text.size() % 2) + 1;
  }
};

struct Setup {
  Setup() {
    const std::string ns = "fuzz-" + std::to_string(::getpid());
    ::setenv("TORQWIN_IPC_NAMESPACE", ns.c_str(), 1);
    core::Display().CreateSemaphore();
    core::Display().CreateMapping(core::kMainWindowTitle);
    std::atexit([] {
      if (auto sem = platform::NamedSemaphore::Open("hSemaphore")) sem->Unlink();
      core::Display().Close();
    });
  }
  NullHost host;
  NullBox box;
  core::RequestDispatcher dispatcher{core::Display(), host, box, [](int) {}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  auto buf = core::Display().Buffer();
  const size_t n = std::min(size, buf.size());
  std::fill(buf.begin(), buf.end(), uint8_t{'z'});
  if (n) std::memcpy(buf.data(), data, n);
  setup.dispatcher.OnDisplayRequest(platform::PendingReply{});
  core::Display().ReleaseChannel();
  return 0;
}
