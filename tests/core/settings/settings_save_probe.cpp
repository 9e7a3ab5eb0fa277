// A process that saves the settings file over and over, as the shell does on every change: it
// loads <path>, then sets "COMMON\CHAOS" / "VALUE" to <count> x 'a', then <count> x 'b', and so on,
// and prints "saved <n>" after each save. The test kills it at any moment.
//   settings_save_probe <path> <count>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings/settings_store.h"

int main(int argc, char** argv) {
  if (argc < 3 || !torqwin::core::LoadSettings(argv[1])) return 2;
  const size_t count = std::strtoul(argv[2], nullptr, 10);
  for (unsigned n = 1;; ++n) {
    const std::string value(count, n % 2 ? 'a' : 'b');
    if (!torqwin::core::WriteSettingString("COMMON\\CHAOS", "VALUE", value)) return 3;
    std::printf("saved %u\n", n);
    std::fflush(stdout);
  }
}
