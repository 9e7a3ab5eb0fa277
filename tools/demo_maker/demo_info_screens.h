// The demo program's input, selection and information screens (requests 70, 40, 160, 50, 100,
// 90 and 120), reached from one entry of the system menu. Each screen's answer shows: a message
// repeats it, or the screen itself changes (the quick test's title, the state screen's texts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_script.h"

namespace torqwin::demo {

// The picture of the picture screen, below the vehicle data directory.
inline constexpr const char* kDemoPicture = "PICTURE\\ENGINE.BMP";

std::vector<uint8_t> InputRequest(const std::string& prompt, const std::string& title, const std::string& initial,
                                  char type, const std::string& min, const std::string& max);
// The request's own length is read by the shell: the transport writes it at bytes 0-1.
std::vector<uint8_t> MultiSelectRequest(uint16_t firstRow, const std::string& title,
                                        const std::vector<std::string>& items, const std::vector<bool>& preselected,
                                        uint16_t limit, const std::string& help);
std::vector<uint8_t> FileSelectRequest(const std::string& title, const std::vector<std::string>& names,
                                       const std::string& help);
std::vector<uint8_t> InfoTableRequest(const std::string& title,
                                      const std::vector<std::pair<std::string, std::string>>& rows);
// `control` 0: no toggle; 1: toggle offered; 2: toggle shown disabled.
std::vector<uint8_t> QuickTestRequest(const std::string& title, uint16_t control,
                                      const std::vector<std::pair<std::string, std::string>>& rows);
std::vector<uint8_t> PictureRequest(uint16_t typeWord, const std::string& file, const std::string& title,
                                    const std::vector<std::pair<uint16_t, uint16_t>>& points);

struct StateButtonSpec {
  std::string label;
  bool enabled = true;
};
struct StateTableSpec {
  uint16_t total = 0;
  uint16_t first = 0;
  std::vector<std::vector<std::string>> rows;  // name, unit, value
};
std::vector<uint8_t> StateRequest(uint16_t layout, const std::string& title, const std::vector<std::string>& texts,
                                  const std::vector<StateButtonSpec>& buttons, const StateTableSpec* table);

// The menu of these screens; false when the shell has gone.
bool MoreScreens(const Transport& send, const Log& log);

}  // namespace torqwin::demo
