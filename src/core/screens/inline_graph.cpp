#include "core/screens/inline_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torqwin::core {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t SaturatingTimes10Plus(int64_t n, int digit, bool negative) {
  // n * 10 -/+ digit with saturation (negative numbers are built downward).
  if (negative) {
    // Compared before multiplying, because signed overflow is undefined. Building downward lets
    // the lowest value, which has no positive counterpart, be reached exactly.
    if (n < (kMin + digit) / 10) return kMin;
    return n * 10 - digit;
  }
  if (n > (kMax - digit) / 10) return kMax;
  return n * 10 + digit;
}

std::string CutGraphText(std::string_view v) { return std::string(v.substr(0, kMaxGraphText)); }

}  // namespace

// An empty text passes, so GraphValue tests for that itself.
bool IsNumericValue(std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && i == 0)) continue;
    return false;
  }
  return true;
}

std::optional<int64_t> GraphValue(std::string_view value) {
  if (value.empty() || !IsNumericValue(value)) return std::nullopt;
  if (std::count(value.begin(), value.end(), '.') > 1) return std::nullopt;
  const bool negative = value.front() == '-';
  if (value.front() == '.') return 0;  // a point in the first position: the integer part, 0
  int64_t n = 0;
  bool digits = false;
  for (size_t i = negative ? 1 : 0; i < value.size(); ++i) {
    if (value[i] == '.') continue;  // the decimals scale the number by 10 each
    // "12.5" becomes 125 but "12.50" becomes 1250, so values compare correctly only with the same
    // number of decimals.
    n = SaturatingTimes10Plus(n, value[i] - '0', negative);
    digits = true;
  }
  // Reached by "-" and "-.", which pass the character test without holding a number.
  if (!digits) return std::nullopt;
  return n;
}

int GraphHeight(int itemCount, int listClientHeight) {
  // Up to 20 items give the minimum of 3 * 35 = 105; with more, a client height of 1038 gives 1000
  // / 20 = 50 and so 150.
  const int unit = itemCount <= 20 ? 1 : std::max(0, listClientHeight - 38) / 20;
  return 3 * std::max(unit, 35);
}

void InlineGraph::Reset() {
  points_.clear();
  max_ = min_ = 0;
  maxText_.clear();
  minText_.clear();
  // Heights are at least 10 in AddPoint, so 0 forces a rescale at the next point.
  height_ = 0;
}

int InlineGraph::YOf(int64_t value) const {
  // Tested first: when all values are equal the spread is 0, and this return avoids dividing by
  // it.
  if (value == min_) return 5;
  if (value == max_) return height_ - 5;
  // Floating point: an integer scale would be 0 when the spread is smaller than the height.
  const double spread = static_cast<double>(max_) - static_cast<double>(min_);
  const double scale = spread / height_;
  // With a range of 0 to 200 and height 100 the scale is 2, so 50 lands at y 25.
  const double y = (static_cast<double>(value) - static_cast<double>(min_)) / scale;
  return static_cast<int>(std::clamp(y, 0.0, static_cast<double>(height_)));
}

bool InlineGraph::AddPoint(std::string_view text, int listWidth, int height, int64_t atMs) {
  if (text == " ") return false;
  const auto value = GraphValue(text);
  if (!value) return false;
  height = std::max(height, 10);
  bool rescale = height != height_;
  height_ = height;
  if (points_.empty()) {
    max_ = min_ = *value;
    maxText_ = minText_ = CutGraphText(text);
  } else if (*value > max_) {
    max_ = *value;
    maxText_ = CutGraphText(text);
    rescale = true;
  } else if (*value < min_) {
    min_ = *value;
    minText_ = CutGraphText(text);
    rescale = true;
  }
  const int rightEnd = std::max(kGraphLeft, listWidth - 80);
  GraphPoint point{CutGraphText(text), *value, kGraphLeft, 0, atMs};
  if (!points_.empty()) {
    const int last = points_.back().x;
    const int next = last + (last < kGraphWideStepEnd ? 8 : 4);
    if (next <= rightEnd) {
      point.x = next;
    } else {
      // The ring is full: the oldest point is reused at the right end, the others move left.
      points_.erase(points_.begin());
      for (GraphPoint& p : points_) p.x -= 4;
      point.x = last;
    }
  }
  points_.push_back(std::move(point));
  if (rescale) {
    for (GraphPoint& p : points_) p.y = YOf(p.value);
  } else {
    points_.back().y = YOf(points_.back().value);
  }
  return true;
}

std::vector<GraphTimeMark> GraphTimeMarks(const InlineGraph& graph, int minSpacing) {
  const std::vector<GraphPoint>& points = graph.Points();
  std::vector<GraphTimeMark> marks;
  if (points.empty() || points.back().atMs < 0) return marks;
  // The timed run at the end (a point without a time, or one out of order, ends it).
  size_t first = points.size() - 1;
  while (first > 0 && points[first - 1].atMs >= 0 && points[first - 1].atMs <= points[first].atMs) --first;
  const GraphPoint& newest = points.back();
  marks.push_back({newest.x, 0});
  const int64_t spanMs = newest.atMs - points[first].atMs;
  const int spanPx = newest.x - points[first].x;
  if (spanMs <= 0 || spanPx <= 0) return marks;
  const double pxPerSecond = spanPx * 1000.0 / static_cast<double>(spanMs);
  int step = 0;
  for (int s : {1, 2, 5, 10, 15, 30, 60}) {
    if (s * pxPerSecond >= minSpacing) {
      step = s;
      break;
    }
  }
  if (step == 0) return marks;       // slower than a mark a minute across the graph: the newest only
  size_t after = points.size() - 1;  // the first point at or after the mark's time
  for (int ago = step;; ago += step) {
    const int64_t t = newest.atMs - int64_t{ago} * 1000;
    if (t < points[first].atMs) break;
    while (after > first && points[after - 1].atMs >= t) --after;
    const GraphPoint& b = points[after];
    const GraphPoint& a = points[after > first ? after - 1 : after];
    const double part = b.atMs == a.atMs ? 0.0 : static_cast<double>(t - a.atMs) / static_cast<double>(b.atMs - a.atMs);
    const int x = a.x + static_cast<int>(std::lround(part * (b.x - a.x)));
    if (marks.back().x - x < minSpacing / 2) continue;  // points bunched in time: keep marks apart
    marks.push_back({x, ago});
  }
  return marks;
}

}  // namespace torqwin::core
