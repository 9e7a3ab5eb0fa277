// The other process of the Win32 backend's tests.
//   platform_win32_peer args <file> <arg>...  writes each argument on a line; exits with 3
//   platform_win32_peer cwd <file>            writes the working folder
//   platform_win32_peer channel               takes "hSemaphore", checks the marker at 0xFFFF of
//                                              "DisplayDiagnoseData", writes a request, releases
//                                              and sends message 0x86EF to "Tracmon"; the result
//                                              goes to byte 6; exits with 0 when all went well
//   platform_win32_peer raw <message>          sends <message> straight to the window "Tracmon"
//                                              (as an outside program does); exits with the result
//   platform_win32_peer sleep                  waits until it is ended
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

#include "platform/ipc_names.h"
#include "platform/message_window.h"
#include "platform/named_semaphore.h"
#include "platform/shared_memory.h"

using namespace torqwin;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  if (mode == "args" && argc >= 3) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    return 3;
  }
  if (mode == "cwd" && argc >= 3) {
    std::ofstream(argv[2], std::ios::binary) << std::filesystem::current_path().string();
    return 0;
  }
  if (mode == "channel") {
    auto memory = platform::SharedMemory::Open("DisplayDiagnoseData", 65536);
    auto semaphore = platform::NamedSemaphore::Open("hSemaphore");
    if (!memory || !semaphore) return 10;
    if (!semaphore->WaitFor(5000)) return 11;
    uint8_t* b = memory->Data();
    if (b[0xFFFF] != 0x55) return 12;
    b[2] = 253;
    b[4] = 0x00;
    b[5] = 0x3E;
    semaphore->Release();
    auto window = platform::MessageClient::Connect("Tracmon");
    if (!window) return 13;
    const auto result = window->Send(0x86EF, 0, 0, 5000);
    if (!result) return 14;
    if (!semaphore->WaitFor(5000)) return 15;
    b[6] = static_cast<uint8_t>(*result);
    semaphore->Release();
    return 0;
  }
  if (mode == "raw" && argc >= 3) {
    const std::string ns = platform::IpcNamespace().value_or("");
    const std::wstring cls = ns.empty() ? L"TorqwinWindow" : L"TorqwinWindow." + std::wstring(ns.begin(), ns.end());
    HWND hwnd = ::FindWindowW(cls.c_str(), L"Tracmon");
    if (!hwnd) hwnd = ::FindWindowExW(HWND_MESSAGE, nullptr, cls.c_str(), L"Tracmon");
    if (!hwnd) return 20;
    return static_cast<int>(::SendMessageW(hwnd, static_cast<UINT>(std::stoul(argv[2], nullptr, 0)), 7, 9));
  }
  if (mode == "sleep") {
    ::Sleep(INFINITE);
    return 0;
  }
  return 2;
}
