// A diagnostic-program stand-in for the channel tests: runs a script of requests through the
// client library and writes what it saw to a result file, one line per step.
//   channel_script_client <result-file> <command>...
//   req:CODE:HEXPAYLOAD:DUMPLEN  send a request; writes "ANS <hex of bytes 0..DUMPLEN-1>"
//   sendt:CODE:HEXPAYLOAD:MS     send with a time-out of MS; writes "ANS <hex code byte>" or
//                                "TIMEOUT <milliseconds the call took>"
//   post:CODE:HEXPAYLOAD         hand a request over without waiting for its answer
//   poke:MESSAGE                 post window message MESSAGE (decimal) to the shell
//   key                          writes "KEY <hex>" or "KEY none"
//   close                        releases the semaphore
//   die                          ends the program at once by SIGKILL (nothing released)
//   hang                         waits until the program is killed (nothing released)
//   msg:NUMBER:W:L               sends window message NUMBER to the shell; writes "RES <n>"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "core/channel/display_channel.h"
#include "core/channel/display_channel_client.h"
#include "platform/message_window.h"

namespace {

std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string toHex(const uint8_t* p, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[p[i] >> 4]);
    s.push_back(kDigits[p[i] & 15]);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ofstream out(argv[1]);
  torqwin::core::DisplayChannelClient client;
  std::string error;
  if (!client.Open(&error)) {
    out << "OPEN-FAILED " << error << "\n";
    return 3;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string cmd = argv[i];
    if (cmd.rfind("req:", 0) == 0) {
      const auto a = cmd.find(':', 4);
      const auto b = cmd.find(':', a + 1);
      const int code = std::stoi(cmd.substr(4, a - 4));
      const auto payload = fromHex(cmd.substr(a + 1, b - a - 1));
      const size_t dump = std::stoul(cmd.substr(b + 1));
      if (!client.Send(static_cast<uint8_t>(code), payload, 0, 20000)) {
        out << "SEND-FAILED\n";
        return 4;
      }
      out << "ANS " << toHex(client.Buffer().data(), dump) << "\n";
    } else if (cmd.rfind("sendt:", 0) == 0 || cmd.rfind("post:", 0) == 0) {
      const bool timed = cmd[0] == 's';
      const size_t start = timed ? 6 : 5;
      const auto a = cmd.find(':', start);
      const auto b = cmd.find(':', a + 1);
      const int code = std::stoi(cmd.substr(start, a - start));
      const auto payload = fromHex(cmd.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
      if (!timed) {
        out << (client.Post(static_cast<uint8_t>(code), payload) ? "POSTED\n" : "POST-FAILED\n");
      } else {
        const int timeout = std::stoi(cmd.substr(b + 1));
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = client.Send(static_cast<uint8_t>(code), payload, 0, timeout);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        if (ok)
          out << "ANS " << std::hex << static_cast<int>(client.Buffer()[2]) << std::dec << "\n";
        else
          out << "TIMEOUT " << ms.count() << "\n";
      }
    } else if (cmd.rfind("poke:", 0) == 0) {
      auto window = torqwin::platform::MessageClient::Connect("Tracmon");
      if (!window || !window->Post(std::stoll(cmd.substr(5)))) out << "POKE-FAILED\n";
    } else if (cmd == "key") {
      auto k = client.TakeKey();
      out << "KEY " << (k ? toHex(&*k, 1) : std::string("none")) << "\n";
    } else if (cmd.rfind("msg:", 0) == 0) {
      const auto a = cmd.find(':', 4);
      const auto b = cmd.find(':', a + 1);
      auto window = torqwin::platform::MessageClient::Connect(torqwin::core::kMainWindowTitle);
      const auto result = window
                              ? window->Send(std::stoll(cmd.substr(4, a - 4)), std::stoll(cmd.substr(a + 1, b - a - 1)),
                                             std::stoll(cmd.substr(b + 1)), 20000)
                              : std::nullopt;
      out << "RES " << (result ? std::to_string(*result) : std::string("none")) << "\n";
    } else if (cmd == "close") {
      client.Close();
    } else if (cmd == "die") {
      out.flush();
#ifdef _WIN32
      ::TerminateProcess(::GetCurrentProcess(), 137);
#else
      ::raise(SIGKILL);
#endif
    } else if (cmd == "hang") {
      out << "HANGING\n";
      out.flush();
#ifdef _WIN32
      for (;;) ::Sleep(INFINITE);
#else
      for (;;) ::pause();
#endif
    }
    out.flush();
  }
  client.Close();
  return 0;
}
