// The demo program's trouble-code, live-data, actuator-test, special-function and progress
// screens, driven through the display channel like a real vehicle program would.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_script.h"

namespace torqwin::demo {

using DemoKey = std::array<uint8_t, 6>;

// What the diagnostic-screen flows need of the channel.
struct DiagChannel {
  FlagTransport send;
  KeyReader takeKey;
  Log log;
  // Refreshes without a pause (the throughput benchmark); else a short pause between refreshes
  // so the demo does not spin (nothing depends on its length).
  bool flood = false;
};

// The menu of the diagnostic screens; false when the shell has gone.
bool DiagnosticScreens(const DiagChannel& channel);

// "Clear trouble codes" of the demo: the engine's codes read afterwards are those left after a
// repair. `markerFile` keeps a clearing for the next run of the program (empty: this run only);
// a run that finds it starts cleared and removes it, so the run after shows every code again.
void StartCodesState(const std::string& markerFile);
void ClearCodes();
bool CodesCleared();

// Request builders, also used by the tests and the fuzz seeds.
struct DemoCodeEntry {
  DemoKey code;
  std::string status;
  std::string codeText;  // sent after the status when not empty
};
std::vector<uint8_t> TroubleCodeRequest(const std::string& title, const std::vector<DemoCodeEntry>& entries);
struct DemoLiveItem {
  DemoKey key;
  DemoKey unitKey;  // key mode 1 only
  std::string value;
};
std::vector<uint8_t> LiveDataRequest(bool endPaging, uint8_t keyMode, uint16_t total, uint16_t first,
                                     bool programPaging, const std::string& title,
                                     const std::vector<DemoLiveItem>& items);
std::vector<uint8_t> LiveTextRequest(const std::string& title, const std::vector<std::array<std::string, 3>>& items);
struct DemoButton {
  DemoKey key;
  bool disabled = false;
};
std::vector<uint8_t> ActuatorRequest(const std::string& title, const std::vector<DemoButton>& buttons,
                                     const std::vector<std::array<std::string, 3>>& textItems, const std::string& help);
std::vector<uint8_t> SpecialFunctionRequest(const std::string& title, const std::vector<DemoButton>& buttons,
                                            const std::vector<DemoLiveItem>& rows, const std::string& message,
                                            uint16_t low, uint16_t high, int16_t position);
std::vector<uint8_t> ProgressRequest(uint8_t position, const std::string& message, const std::string& title);

}  // namespace torqwin::demo
