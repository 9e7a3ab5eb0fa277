// The "text size" setting, defined once: section, key, default and range. 0 small, 1 normal,
// 2 large; the shell's text and rows follow it on top of the window's height.
#pragma once

#include <algorithm>

namespace torqwin::core {

struct TextSizeSetting {
  static constexpr const char* kSection = "COMMON\\SYSTEM";
  static constexpr const char* kKey = "TEXTSIZE";
  static constexpr int kSmall = 0;
  static constexpr int kNormal = 1;
  static constexpr int kLarge = 2;
  static constexpr int kDefault = kNormal;
  // A stored value outside the three steps counts as the default.
  static constexpr int Clamp(int stored) { return stored < kSmall || stored > kLarge ? kDefault : stored; }
};

}  // namespace torqwin::core
