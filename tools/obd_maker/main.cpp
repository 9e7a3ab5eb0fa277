// MAKER.exe of the OBD-II make: the standard OBD-II diagnosis of any car built since 2001,
// through an ELM327-compatible adapter on a serial device. It brings its own link to the vehicle
// (the make folder holds "OWNLINK.txt"), so the launch starts it without the system's VCI.
#include <cstdio>

#include "core/channel/display_channel_client.h"
#include "obd_program.h"

int main() {
  torqwin::core::DisplayChannelClient client;
  std::string error;
  if (!client.Open(&error)) {
    std::fprintf(stderr, "MAKER: the shell's display channel is not open: %s\n", error.c_str());
    return 2;
  }
  torqwin::obd::ProgramEnvironment env;
  env.send = [&client](uint8_t code, uint8_t flag,
                       const std::vector<uint8_t>& payload) -> std::optional<std::span<const uint8_t>> {
    if (!client.Send(code, payload, flag)) return std::nullopt;
    return client.Buffer();
  };
  env.log = [](const std::string& line) {
    std::printf("MAKER: %s\n", line.c_str());
    std::fflush(stdout);
  };
  env.openLine = [](const torqwin::obd::AdapterSettings& s, std::string* why) {
    return torqwin::obd::OpenSerialLine(s.device, s.baud, why);
  };
  const int code = torqwin::obd::RunObdDiagnosis(env);
  client.Close();
  if (code != 0) std::fprintf(stderr, "MAKER: the shell has gone\n");
  return code;
}
