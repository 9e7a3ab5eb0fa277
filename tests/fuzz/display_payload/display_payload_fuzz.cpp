// Feeds arbitrary display-buffer contents to the request dispatcher: every request code it
// answers itself (texts, start, end, folders, modal message) and the hand-over of screen codes.
// The input fills the buffer from offset 0; the rest of the buffer holds a non-zero byte so that
// unterminated strings run to the very end of the buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <unistd.h>

#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/diagnosis/dispatcher.h"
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
  core::RequestDispatcher dispatcher{core::Display(), core::CurrentSession(), host, box, [](int) {}};
};

// The buffer is 'z' everywhere but in its first `dirty` bytes, so each input rewrites only the
// bytes the last one changed: its own bytes and the answer written behind them.
size_t g_dirty = core::kDisplayBufferSize;

// How far the dispatcher may have written for the request just handled: the whole buffer after a
// reset (its last byte, which no input reaches, is no longer 'z'), the text answer up to its NUL
// character, the start answer up to its length, else the first bytes of a short answer.
size_t writtenExtent(std::span<const uint8_t> buf, uint8_t code) {
  if (buf.back() != 'z') return buf.size();
  size_t end = core::kOffsetPayload + 2;
  if (code == 253) {
    end = core::kOffsetPayload;
    while (end + 1 < buf.size() && (buf[end] != 0 || buf[end + 1] != 0)) end += 2;
    end += 2;
  } else if (code == 255) {
    end = std::max(end, static_cast<size_t>(buf[0] << 8 | buf[1]) + 1);
  }
  return std::min(end, buf.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  auto buf = core::Display().Buffer();
  // The last byte stays 'z' so that a reset of the whole buffer shows.
  const size_t n = std::min(size, buf.size() - 1);
  if (g_dirty > n) std::memset(buf.data() + n, 'z', g_dirty - n);
  if (n) std::memcpy(buf.data(), data, n);
  const uint8_t code = n > core::kOffsetCode ? buf[core::kOffsetCode] : uint8_t{'z'};
  setup.dispatcher.OnDisplayRequest(platform::PendingReply{});
  core::Display().ReleaseChannel();
  g_dirty = std::max(n, writtenExtent(buf, code));
  return 0;
}
