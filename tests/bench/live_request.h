// Request 20 with id items (key mode 0), as a diagnostic program sends it on every refresh: the
// payload from offset 4, for the live-data benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torqwin::bench {

// The 6-byte key of live-data item `n` in a vehicle's live-data table.
inline std::vector<uint8_t> LiveItemKey(int n) {
  return {0, 1, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

// `items` id items whose values all differ from those of tick - 1. Item i has key
// LiveItemKey(i), or LiveItemKey(1 + i % distinctKeys) when `distinctKeys` > 0 (a table that
// holds only that many items). With `endPaging` the page buttons at the list's ends ask the
// program for more, and the screen shows its channel button.
inline std::vector<uint8_t> LiveIdRequest(int items, int tick, bool endPaging = false, int distinctKeys = 0) {
  std::vector<uint8_t> p{static_cast<uint8_t>(endPaging ? 1 : 0), 0, static_cast<uint8_t>(items >> 8),
                         static_cast<uint8_t>(items), 0};  // end paging, key mode 0, count, no table name
  for (char c : std::string("Engine data")) p.push_back(static_cast<uint8_t>(c));
  p.push_back(0);
  for (int i = 0; i < items; ++i) {
    const auto key = LiveItemKey(distinctKeys > 0 ? 1 + i % distinctKeys : i);
    p.insert(p.end(), key.begin(), key.end());
    const std::string value = std::to_string((i * 37 + tick * 11) % 5000) + "." + std::to_string(tick % 10);
    p.insert(p.end(), value.begin(), value.end());
    p.push_back(0);
  }
  return p;
}

}  // namespace torqwin::bench
