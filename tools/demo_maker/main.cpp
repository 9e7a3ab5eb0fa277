// MAKER.exe of the demo make: a diagnostic program without a window. It opens the shell's
// display channel and runs the demo diagnosis (menus of systems and functions, every kind of
// message), then ends with request 254.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/channel/display_channel_client.h"
#include "demo_script.h"

int main() {
  torqwin::core::DisplayChannelClient client;
  std::string error;
  if (!client.Open(&error)) {
    std::fprintf(stderr, "MAKER: the shell's display channel is not open: %s\n", error.c_str());
    return 2;
  }
  const auto send = [&client](uint8_t code, const std::vector<uint8_t>& payload,
                              uint8_t flag) -> std::optional<std::span<const uint8_t>> {
    if (!client.Send(code, payload, flag)) return std::nullopt;
    return client.Buffer();
  };
  const auto sendFlag = [&client](uint8_t code, uint8_t flag,
                                  const std::vector<uint8_t>& payload) -> std::optional<std::span<const uint8_t>> {
    if (!client.Send(code, payload, flag)) return std::nullopt;
    return client.Buffer();
  };
  const auto takeKey = [&client] { return client.TakeKey(); };
  const char* flood = std::getenv("TORQWIN_DEMO_FLOOD");
  const auto log = [](const std::string& line) {
    std::printf("MAKER: %s\n", line.c_str());
    std::fflush(stdout);
  };
  const int code = torqwin::demo::RunDemo(send, log, sendFlag, takeKey, flood != nullptr && flood[0] == '1');
  client.Close();
  if (code != 0) std::fprintf(stderr, "MAKER: the shell has gone\n");
  return code;
}
