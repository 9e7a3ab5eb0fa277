// Round trip of a text request (253) from a client process through the shell's dispatcher,
// against the same cycle with no shell logic: semaphore, buffer write, sent message with its
// 8-byte answer, semaphore back. Prints both medians and their ratio.
//   channel_roundtrip_bench [iterations]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/channel/display_channel.h"
#include "core/channel/display_channel_client.h"
#include "core/common/message_box.h"
#include "core/common/request_codes.h"
#include "core/diagnosis/dispatcher.h"
#include "core/texts/res_api.h"
#include "platform/ipc_names.h"
#include "platform/message_window.h"
#include "platform/named_semaphore.h"
#include "platform/paths.h"
#include "platform/process.h"

using namespace torqwin;

namespace {

// Gives the dispatcher a host whose calls do nothing or return fixed values, so that no screen
// work enters the measured time.
class NullHost : public core::IScreenHost {
 public:
  int GetCurrentScreenId() const override { return core::screen::kVehicleSelection; }
  int SwitchScreen(int, bool) override { return 1; }
  void LoadRequest(int) override {}
  void SetNavigationBusy(bool) override {}
  std::string MainWindowTitle() const override { return core::kMainWindowTitle; }
  void ClearNavigationTrail() override {}
};

// Answers 1 at once, so that a message box cannot hold up the serving loop.
class NullBox : public core::IMessageBox {
 public:
  int PopMessage(const std::string&, const core::MessageBoxOptions&) override { return 1; }
};

// Client side: `iterations` requests, median round trip in microseconds written to `out`.
int runClient(int iterations, const char* out) {
  core::DisplayChannelClient client;
  std::string error;
  if (!client.Open(&error)) {
    std::fprintf(stderr, "client: %s\n", error.c_str());
    return 1;
  }
  const uint8_t payload[] = {0x00, 0x3e};
  std::vector<double> us;
  us.reserve(static_cast<size_t>(iterations));
  // Runs 100 requests more than it records: 20000 iterations send 20100 requests and keep 20000
  // times.
  for (int i = 0; i < iterations + 100; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // A failed request ends the client before the result file is written, and serve() then returns
    // -1.
    if (!client.Send(core::request::kTextById, payload)) return 1;
    const auto t1 = std::chrono::steady_clock::now();
    if (i >= 100) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());  // after warm-up
  }
  client.Close();
  std::sort(us.begin(), us.end());
  // The middle of the sorted times; for an even count the upper of the two, such as index 10000 of
  // 20000.
  std::ofstream(out) << us[us.size() / 2];
  return 0;
}

// Shell side: serves the window endpoint until the client process ends.
double serve(bool raw, int iterations) {
  core::Display().ResetDisplayBuffer(core::kMainWindowTitle);
  // Created before the client process starts, so that the endpoint exists when the client opens
  // its channel.
  auto window = platform::MessageWindow::Create(core::kMainWindowTitle);
  NullHost host;
  NullBox box;
  int retryMs = -1;
  // The dispatcher asks for a later retry through this callback. It only notes the delay, which
  // the loop below uses as its poll time-out; -1 means no retry is pending.
  core::RequestDispatcher dispatcher(core::Display(), core::CurrentSession(), host, box, [&](int ms) { retryMs = ms; });
  // Eight characters and a terminating zero at two bytes each make 18 bytes.
  static const uint8_t kAnswer[18] = {'P', 0, 'u', 0, 'l', 0, 'l', 0, ' ', 0, 'o', 0, 'u', 0, 't', 0, 0, 0};
  window->SetHandler([&](const platform::WindowMessage&, platform::PendingReply reply) {
    if (!raw) {
      dispatcher.OnDisplayRequest(std::move(reply));
      return;
    }
    // The bare cycle: take the semaphore, write an answer of the same size, release, answer.
    while (!core::Display().TryAcquire()) sched_yield();
    std::memcpy(core::Display().Buffer().data() + 4, kAnswer, sizeof kAnswer);
    // Released before the answer goes out, so that the client does not wake to a semaphore still
    // held here.
    core::Display().ReleaseChannel();
    reply.Answer(1);
  });
  const std::string result = platform::GetTempFolder() + "bench-" + std::to_string(::getpid());
  platform::CreateFolderPath(platform::GetTempFolder());
  // Starts this same program again with "client" as its first argument, which main() routes to
  // runClient. The median comes back through the result file.
  auto child = platform::Process::Start(platform::ExecutablePath(), {"client", std::to_string(iterations), result}, "");
  while (child && !child->Poll()) {
    // Wakes for a message or for the end of the client; without a pending retry, it also wakes
    // once a second to check the client again.
    pollfd fds[2] = {{window->WaitFd(), POLLIN, 0}, {child->ExitFd(), POLLIN, 0}};
    ::poll(fds, 2, retryMs >= 0 ? retryMs : 1000);
    if (retryMs >= 0) {
      // Reset before the retry, because RetryPending may ask for another delay and a later reset
      // would lose it. Any wake-up leads here, so a retry can come before its delay is over.
      retryMs = -1;
      dispatcher.RetryPending();
    }
    window->ProcessEvents();
  }
  // Stays -1 when the client left no result file.
  double median = -1;
  std::ifstream(result) >> median;
  std::remove(result.c_str());
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "client") == 0) return runClient(std::atoi(argv[2]), argv[3]);
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 20000;
  // Set before the semaphore, the mapping and the window are created, since it is meant to name
  // them; the process id makes the name differ between runs.
  const std::string ns = "bench-" + std::to_string(::getpid());
  ::setenv("TORQWIN_IPC_NAMESPACE", ns.c_str(), 1);
  platform::SetProgramFolder(platform::GetTempFolder());
  core::CResAPI::SetAppPath(platform::GetTempFolder());
  core::Display().CreateSemaphore();
  core::Display().CreateMapping(core::kMainWindowTitle);

  // Interleave the two so that both see the same machine load.
  std::vector<double> shell, raw;
  for (int round = 0; round < 3; ++round) {
    raw.push_back(serve(true, iterations));
    shell.push_back(serve(false, iterations));
  }
  // Sorting puts the median of the three runs at index 1, so one disturbed run does not decide the
  // figure.
  std::sort(shell.begin(), shell.end());
  std::sort(raw.begin(), raw.end());
  std::printf("request 253 round trip, median of %d per run, median of 3 runs:\n", iterations);
  std::printf("  raw cycle (no shell logic): %8.2f us\n", raw[1]);
  std::printf("  through the dispatcher:     %8.2f us\n", shell[1]);
  std::printf("  ratio:                      %8.2f\n", shell[1] / raw[1]);
  // A named semaphore outlives its process, so it is removed by hand, as is the window folder
  // below.
  if (auto sem = platform::NamedSemaphore::Open("hSemaphore")) sem->Unlink();
  if (auto dir = platform::WindowFolder(false)) std::system(("rm -rf '" + *dir + "'").c_str());
  return 0;
}
