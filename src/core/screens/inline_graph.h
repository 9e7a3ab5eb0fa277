// The inline graph of a list row: a small scrolling waveform under the row's text, fed with the
// row's value on every refresh. Points are laid out here; the view only draws them.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

// A value is numeric when each character is a digit, a "." or a "-" in the first position (an
// empty value counts as numeric).
bool IsNumericValue(std::string_view value);
// The integer a numeric value enters a graph with: with a decimal point (not in the first
// position) the number times 10 to the power of its decimals. 64-bit, saturating at the limits;
// nothing for an empty value, a value that is not numeric or one with more than one point.
std::optional<int64_t> GraphValue(std::string_view value);

// Height H of a graph: 3 x max(U, 35) pixels, U = 1 while the list has at most 20 items, else
// (list client height - 38) / 20.
int GraphHeight(int itemCount, int listClientHeight);

inline constexpr int kGraphLeft = 80;          // x of the vertical axis and of the first point
inline constexpr int kGraphWideStepEnd = 320;  // points 8 px apart below this offset, 4 beyond
inline constexpr int kTextRowHeight = 23;
inline constexpr size_t kMaxGraphText = 255;

struct GraphPoint {
  std::string text;
  int64_t value = 0;
  int x = 0;
  int y = 0;          // above the base line
  int64_t atMs = -1;  // when the refresh that brought it arrived (a steady clock); -1 unknown
};

// A mark on a graph's time axis: `secondsAgo` whole seconds before the newest point, at `x`.
struct GraphTimeMark {
  int x = 0;
  int secondsAgo = 0;
};

class InlineGraph;

// The time axis of a graph whose points carry times: a mark at the newest point (0 s) and every
// `step` seconds before it, back to the oldest timed point, the step (1, 2, 5, 10, 15, 30 or 60 s)
// the smallest that keeps marks at least `minSpacing` pixels apart at the graph's mean speed. Each
// mark's x lies between the two points around its time. Empty when the newest point has no time.
std::vector<GraphTimeMark> GraphTimeMarks(const InlineGraph& graph, int minSpacing);

class InlineGraph {
 public:
  // Appends a point for `value` (a single space adds nothing, nor does a value that is not a
  // number). `listWidth` bounds the x positions (points stay within list width - 80);
  // `height` is H. False when no point was added.
  // `atMs`: when the refresh arrived (milliseconds of a steady clock), for the time axis.
  bool AddPoint(std::string_view value, int listWidth, int height, int64_t atMs = -1);
  void Reset();

  const std::vector<GraphPoint>& Points() const { return points_; }
  int64_t Maximum() const { return max_; }
  int64_t Minimum() const { return min_; }
  const std::string& MaximumText() const { return maxText_; }
  const std::string& MinimumText() const { return minText_; }
  int Height() const { return height_; }

 private:
  int YOf(int64_t value) const;

  std::vector<GraphPoint> points_;  // empty (nothing allocated) until the row is graphed
  int64_t max_ = 0;
  int64_t min_ = 0;
  std::string maxText_;
  std::string minText_;
  int height_ = 0;
};

}  // namespace torqwin::core
