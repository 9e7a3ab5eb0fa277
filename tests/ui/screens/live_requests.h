// Request 20 payloads of text items for the live-data tests: `rows` items "Item n" in rpm whose
// values move with `tick`.
#pragma once

#include <string>
#include <vector>

#include "core/screens/fake_channel.h"

namespace torqwin::ui {

inline std::vector<uint8_t> LiveText(int rows, int tick) {
  std::vector<uint8_t> p{0, 0};
  core::test::AppendU16(p, static_cast<uint16_t>(rows));
  core::test::AppendString(p, "");
  core::test::AppendString(p, "Engine data");
  for (int i = 0; i < rows; ++i) {
    core::test::AppendString(p, "Item " + std::to_string(i));
    core::test::AppendString(p, std::to_string(100 + i * 3 + tick));
    core::test::AppendString(p, "rpm");
  }
  return p;
}

}  // namespace torqwin::ui
