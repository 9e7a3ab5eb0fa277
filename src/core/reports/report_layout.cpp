#include "core/reports/report_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace torqwin::core {

namespace {

constexpr std::string_view kPathPrefix = "Path: ";
constexpr std::string_view kPathSeparator = " / ";
constexpr std::string_view kDocumentPrefix = "Halvorn";
constexpr int kLogoUnits = 11;
constexpr int kHeaderUnits = 16;  // the header block at the top of the page
constexpr int kBodyGapUnits = 5;  // between the header block and the table
constexpr int kFooterLines = 5;   // the footer area at the bottom of the page

// Offsets of the code points of a UTF-8 text, plus its size. A stray continuation byte counts as
// a character of its own, so malformed text still makes progress.
std::vector<size_t> CodePointStarts(std::string_view text) {
  std::vector<size_t> starts;
  starts.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80 || starts.empty() || i - starts.back() >= 4) starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

// Wraps one paragraph (no line breaks): the first line into `firstWidth`, the others into
// `width`.
void WrapParagraph(std::string_view para, int firstWidth, int width, ReportFont font, const IReportFontMetrics& metrics,
                   std::vector<std::string>& out) {
  if (para.empty()) {
    out.emplace_back();
    return;
  }
  const std::vector<size_t> starts = CodePointStarts(para);
  const size_t count = starts.size() - 1;
  const int average = std::max(1, metrics.AverageCharWidth(font));
  auto slice = [&](size_t from, size_t to) { return para.substr(starts[from], starts[to] - starts[from]); };

  size_t pos = 0;
  while (pos < count) {
    const int lineWidth = pos == 0 ? firstWidth : width;
    auto fits = [&](size_t n) { return metrics.TextWidth(font, slice(pos, pos + n)) <= lineWidth; };
    // The longest run of characters from `pos` that fits: grow from an estimate, then bisect.
    // Only runs about a line long are measured, so a long paragraph costs little per line.
    const size_t left = count - pos;
    size_t good = 0;        // fits
    size_t bad = left + 1;  // does not fit
    size_t probe = std::clamp<size_t>(static_cast<size_t>(std::max(1, lineWidth / average)), 1, left);
    while (true) {
      if (!fits(probe)) {
        bad = probe;
        break;
      }
      good = probe;
      if (probe == left) break;
      probe = std::min(left, probe * 2);
    }
    while (good != left && bad - good > 1) {
      const size_t mid = good + (bad - good) / 2;
      (fits(mid) ? good : bad) = mid;
    }
    if (good == left) {
      out.emplace_back(slice(pos, count));
      break;
    }
    // At least one character per line: a column narrower than one character still ends.
    size_t take = std::max<size_t>(good, 1);
    size_t next = pos + take;
    // Break at the last blank (dropped) or comma (kept) that leaves a non-empty line.
    for (size_t j = pos + take; j > pos; --j) {
      const std::string_view ch = slice(j, std::min(j + 1, count));
      if (j < count && ch == " " && j > pos) {
        take = j - pos;
        next = j + 1;
        break;
      }
      if (j < pos + take && ch == ",") {
        take = j + 1 - pos;
        next = j + 1;
        break;
      }
    }
    out.emplace_back(slice(pos, pos + take));
    pos = next;
    while (pos < count && slice(pos, pos + 1) == " ") ++pos;
  }
}

std::vector<std::string> WrapText(std::string_view text, int firstWidth, int width, ReportFont font,
                                  const IReportFontMetrics& metrics) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (true) {
    const size_t end = text.find('\n', begin);
    std::string_view para = text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    WrapParagraph(para, lines.empty() ? firstWidth : width, width, font, metrics, lines);
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return lines;
}

void AppendPadded(std::string& out, int value, int digits) {
  char buf[16];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return;
  for (int n = static_cast<int>(end - buf); n < digits; ++n) out.push_back('0');
  out.append(buf, end);
}

ReportDrawOp TextOp(ReportFont font, int x, int y, int width, int height, std::string text,
                    ReportDrawOp::Align align = ReportDrawOp::Align::Left) {
  ReportDrawOp op;
  op.kind = ReportDrawOp::Kind::Text;
  op.font = font;
  op.align = align;
  op.x = x;
  op.y = y;
  op.width = std::max(0, width);
  op.height = height;
  op.text = std::move(text);
  return op;
}

ReportDrawOp LineOp(int x, int y, int width) {
  ReportDrawOp op;
  op.kind = ReportDrawOp::Kind::Line;
  op.x = x;
  op.y = y;
  op.width = width;
  return op;
}

// One table row wrapped into its columns.
struct LaidRow {
  std::vector<std::vector<std::string>> cells;
  size_t lines = 1;
};

class Paginator {
 public:
  Paginator(const ReportHeader& header, const ReportTable& table, const ReportPageSize& page, const ReportUnits& units,
            const IReportFontMetrics& metrics)
      : header_(header), table_(table), page_(page), units_(units), metrics_(metrics) {
    bodyLine_ = std::max(1, metrics.LineHeight(ReportFont::Body));
    footerLine_ = std::max(1, metrics.LineHeight(ReportFont::Footer));
    pad_ = std::max(1, metrics.AverageCharWidth(ReportFont::Body) / 2);
    vpad_ = std::max(1, bodyLine_ / 4);
    LayoutColumns();
    bodyBottom_ = page.height - kFooterLines * footerLine_ - bodyLine_;
  }

  std::vector<ReportPage> Run() {
    std::vector<ReportPage> pages;
    size_t row = 0;
    size_t rowLine = 0;
    size_t picture = 0;
    do {
      ReportPage& page = pages.emplace_back();
      int y = AddHeader(page);
      const bool rowsLeft = row < rows_.size();
      if (Columns() > 0 && (rowsLeft || pages.size() == 1)) y = AddRow(page, headingRow_, 0, headingLines_, y);
      bool placedAny = false;
      while (row < rows_.size()) {
        const LaidRow& laid = rows_[row];
        const size_t left = laid.lines - rowLine;
        const int room = (bodyBottom_ - y - 2 * vpad_) / bodyLine_;
        if (static_cast<size_t>(std::max(room, 0)) >= left) {
          y = AddRow(page, laid, rowLine, left, y);
          ++row;
          rowLine = 0;
          placedAny = true;
          continue;
        }
        if (placedAny) break;
        // A row taller than what is left of an empty page: print the lines that fit (at least
        // one, clipped when not even one fits) and continue the row on the next page.
        const size_t part = std::min(left, static_cast<size_t>(std::max(room, 1)));
        y = AddRow(page, laid, rowLine, part, y);
        rowLine += part;
        if (rowLine >= laid.lines) {
          ++row;
          rowLine = 0;
        }
        placedAny = true;
        break;
      }
      if (row >= rows_.size()) {
        while (picture < table_.pictures.size()) {
          if (!AddPicture(page, picture, y, placedAny)) break;
          ++picture;
          placedAny = true;
        }
      }
      AddFooter(page, static_cast<int>(pages.size()));
    } while (row < rows_.size() || picture < table_.pictures.size());
    return pages;
  }

 private:
  size_t Columns() const { return widths_.size(); }

  // The header block; returns where the table may start.
  int AddHeader(ReportPage& page) const {
    const int u = units_.unit;
    const int m = units_.margin;
    const int average = std::max(1, metrics_.AverageCharWidth(ReportFont::Body));
    ReportDrawOp logo;
    logo.kind = ReportDrawOp::Kind::Logo;
    logo.height = kLogoUnits * u;
    logo.width = kLogoUnits * u;
    logo.x = std::max(0, page_.width - m - logo.width);
    logo.y = u;
    page.ops.push_back(logo);

    const int top = 3 * u;
    const int titleLine = metrics_.LineHeight(ReportFont::Title);
    page.ops.push_back(TextOp(ReportFont::Title, m, top, 3 * m - average, titleLine, header_.title));

    int y = top;
    const int workshopWidth = logo.x - 4 * m - average;
    for (const std::string& value : header_.workshop) {
      // An empty value is an empty line: the lines below keep their place.
      if (!value.empty()) page.ops.push_back(TextOp(ReportFont::Body, 4 * m, y, workshopWidth, bodyLine_, value));
      y += bodyLine_;
    }
    y = std::max(y, top + titleLine);
    const int wide = page_.width - 3 * m;
    page.ops.push_back(TextOp(ReportFont::Body, 2 * m, y, wide, bodyLine_, header_.dateTime));
    y += bodyLine_;
    page.ops.push_back(TextOp(ReportFont::Body, 2 * m, y, wide, bodyLine_, header_.vehicle));
    y += bodyLine_;

    const int pathWidth = std::max(1, page_.width - 2 * m);
    const int restWidth = std::max(1, pathWidth - 2 * m);
    const auto lines = WrapText(pathText_, pathWidth, restWidth, ReportFont::Body, metrics_);
    for (size_t i = 0; i < lines.size(); ++i) {
      const int x = i == 0 ? m : 3 * m;
      page.ops.push_back(TextOp(ReportFont::Body, x, y, i == 0 ? pathWidth : restWidth, bodyLine_, lines[i]));
      y += bodyLine_;
    }
    return std::max(y, kHeaderUnits * u) + kBodyGapUnits * u;
  }

  void LayoutColumns() {
    pathText_ = ReportPathText(header_.vehicle, header_.menuPath);
    size_t n = table_.headings.size();
    for (const auto& r : table_.rows) n = std::max(n, r.size());
    if (n == 0) return;
    const int available = std::max(static_cast<int>(n), page_.width - 2 * units_.margin);
    const int base = available / static_cast<int>(n);
    // The widest line of each column, headings included.
    std::vector<int> natural(n, 0);
    auto measure = [&](size_t c, const std::string& text) {
      size_t begin = 0;
      while (begin <= text.size()) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        const std::string_view line = std::string_view(text).substr(begin, end - begin);
        // Anything wider than the whole table wraps anyway: no need to measure all of it.
        const std::string_view probe = line.substr(0, std::min<size_t>(line.size(), 4096));
        natural[c] = std::max(natural[c], metrics_.TextWidth(ReportFont::Body, probe) + 2 * pad_ + 1);
        begin = end + 1;
      }
    };
    for (size_t c = 0; c < table_.headings.size(); ++c) measure(c, table_.headings[c]);
    for (const auto& r : table_.rows)
      for (size_t c = 0; c < r.size(); ++c) measure(c, r[c]);
    // Narrow columns take what their text needs; the room they leave widens the wide columns in
    // order, as far as it goes; the last column takes what is left.
    widths_.assign(n, 0);
    int used = 0;
    for (size_t c = 0; c < n; ++c) {
      widths_[c] = std::min(natural[c], base);
      used += widths_[c];
    }
    int room = available - used;
    for (size_t c = 0; c + 1 < n && room > 0; ++c) {
      const int extra = std::min(natural[c] - widths_[c], room);
      widths_[c] += extra;
      room -= extra;
    }
    widths_[n - 1] += room;
    x_.assign(n, units_.margin);
    for (size_t c = 1; c < n; ++c) x_[c] = x_[c - 1] + widths_[c - 1];
    tableWidth_ = available;

    headingRow_ = WrapRow(table_.headings);
    // Headings never take the whole body: at least one line of a row fits below them.
    const int bodyLines = (BodyBottom() - BodyTopEstimate() - 4 * vpad_) / bodyLine_ - 1;
    headingLines_ = std::min(headingRow_.lines, static_cast<size_t>(std::max(bodyLines, 0)));
    rows_.reserve(table_.rows.size());
    for (const auto& r : table_.rows) rows_.push_back(WrapRow(r));
  }

  int BodyBottom() const { return page_.height - kFooterLines * footerLine_ - bodyLine_; }
  // The header's height depends only on the path's line count; computed once for the headings cap.
  int BodyTopEstimate() const {
    ReportPage scratch;
    return AddHeader(scratch);
  }

  LaidRow WrapRow(const std::vector<std::string>& cells) const {
    LaidRow laid;
    laid.cells.resize(Columns());
    for (size_t c = 0; c < Columns(); ++c) {
      const int width = std::max(1, widths_[c] - 2 * pad_);
      laid.cells[c] = c < cells.size() ? WrapText(cells[c], width, width, ReportFont::Body, metrics_)
                                       : std::vector<std::string>{std::string()};
      laid.lines = std::max(laid.lines, laid.cells[c].size());
    }
    return laid;
  }

  // Lines [first, first + count) of a row; returns the y below it.
  int AddRow(ReportPage& page, const LaidRow& laid, size_t first, size_t count, int y) const {
    if (count == 0) return y;
    if (&laid == &headingRow_) page.ops.push_back(LineOp(units_.margin, y, tableWidth_));
    for (size_t c = 0; c < Columns(); ++c) {
      const auto& lines = laid.cells[c];
      for (size_t i = first; i < first + count && i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const int lineY = y + vpad_ + static_cast<int>(i - first) * bodyLine_;
        page.ops.push_back(TextOp(ReportFont::Body, x_[c] + pad_, lineY, widths_[c] - 2 * pad_, bodyLine_, lines[i]));
      }
    }
    y += 2 * vpad_ + static_cast<int>(count) * bodyLine_;
    page.ops.push_back(LineOp(units_.margin, y, tableWidth_));
    return y;
  }

  // Places a picture (and its caption line above it), one picture pixel to one point, scaled
  // down into the body; false when it must wait for the next page.
  bool AddPicture(ReportPage& page, size_t index, int& y, bool pageHasContent) const {
    const ReportPictureSize& picture = table_.pictures[index];
    const int captionHeight = picture.caption.empty() ? 0 : bodyLine_;
    const int maxWidth = std::max(1, page_.width - 2 * units_.margin);
    const int fullHeight = std::max(1, bodyBottom_ - BodyTopEstimate() - bodyLine_ - captionHeight);
    const double p = units_.pixelsPerPoint;
    const double naturalWidth = std::max(1, picture.width) * p;
    const double naturalHeight = std::max(1, picture.height) * p;
    const double scale = std::min({1.0, maxWidth / naturalWidth, fullHeight / naturalHeight});
    const int w = std::clamp(static_cast<int>(std::lround(naturalWidth * scale)), 1, maxWidth);
    const int h = std::clamp(static_cast<int>(std::lround(naturalHeight * scale)), 1, fullHeight);
    const int top = y + bodyLine_;
    if (top + captionHeight + h > bodyBottom_ && pageHasContent) return false;
    if (captionHeight > 0)
      page.ops.push_back(TextOp(ReportFont::Body, units_.margin, top, maxWidth, bodyLine_, picture.caption));
    ReportDrawOp op;
    op.kind = ReportDrawOp::Kind::Picture;
    op.x = units_.margin;
    op.y = top + captionHeight;
    op.width = w;
    op.height = h;
    op.picture = static_cast<int>(index);
    page.ops.push_back(op);
    y = op.y + h;
    return true;
  }

  void AddFooter(ReportPage& page, int number) const {
    std::string text = "- ";
    AppendPadded(text, number, 1);
    text += " -";
    const int m = units_.margin;
    page.ops.push_back(TextOp(ReportFont::Footer, m, page_.height - 3 * footerLine_, page_.width - 2 * m, footerLine_,
                              std::move(text), ReportDrawOp::Align::Right));
  }

  const ReportHeader& header_;
  const ReportTable& table_;
  ReportPageSize page_;
  ReportUnits units_;
  const IReportFontMetrics& metrics_;
  int bodyLine_ = 1;
  int footerLine_ = 1;
  int pad_ = 1;
  int vpad_ = 1;
  int bodyBottom_ = 0;
  int tableWidth_ = 0;
  std::string pathText_;
  std::vector<int> widths_;
  std::vector<int> x_;
  LaidRow headingRow_;
  size_t headingLines_ = 0;
  std::vector<LaidRow> rows_;
};

}  // namespace

ReportUnits ReportUnitsFor(int dotsPerInchY) {
  ReportUnits units;
  units.pixelsPerPoint = std::max(1, dotsPerInchY / 72);
  const int p = units.pixelsPerPoint;
  units.unit = 10 * p;
  units.margin = 55 * p;
  units.titlePixels = 16 * p;
  units.bodyPixels = 10 * p;
  units.footerPixels = 10 * p;
  return units;
}

std::vector<ReportPage> LayoutReport(const ReportHeader& header, const ReportTable& table, const ReportPageSize& page,
                                     const ReportUnits& units, const IReportFontMetrics& metrics) {
  return Paginator(header, table, page, units, metrics).Run();
}

std::vector<std::string> WrapReportText(std::string_view text, int width, ReportFont font,
                                        const IReportFontMetrics& metrics) {
  return WrapText(text, std::max(1, width), std::max(1, width), font, metrics);
}

std::string ReportDateTimeText(const std::tm& local) {
  std::string out;
  AppendPadded(out, local.tm_year + 1900, 4);
  out += '-';
  AppendPadded(out, local.tm_mon + 1, 2);
  out += '-';
  AppendPadded(out, local.tm_mday, 2);
  out += ' ';
  AppendPadded(out, local.tm_hour, 2);
  out += ':';
  AppendPadded(out, local.tm_min, 2);
  out += ':';
  AppendPadded(out, local.tm_sec, 2);
  return out;
}

std::string ReportPathText(std::string_view vehicle, std::string_view menuPath) {
  std::string path;
  size_t begin = 0;
  while (begin <= menuPath.size()) {
    const size_t arrow = menuPath.find("->", begin);
    const size_t end = arrow == std::string_view::npos ? menuPath.size() : arrow;
    if (begin > 0) path += kPathSeparator;
    path += menuPath.substr(begin, end - begin);
    if (arrow == std::string_view::npos) break;
    begin = arrow + 2;
  }
  std::string text(kPathPrefix);
  text += vehicle;
  if (!vehicle.empty() && !path.empty()) text += kPathSeparator;
  text += path;
  return text;
}

std::string ReportDocumentName(std::string_view dateTime, std::string_view title) {
  std::string name(kDocumentPrefix);
  name += dateTime;
  name += ' ';
  name += title;
  return name;
}

std::string ReportFileName(const std::tm& local, std::string_view title) {
  std::string name;
  AppendPadded(name, local.tm_year + 1900, 4);
  AppendPadded(name, local.tm_mon + 1, 2);
  AppendPadded(name, local.tm_mday, 2);
  name += '-';
  AppendPadded(name, local.tm_hour, 2);
  AppendPadded(name, local.tm_min, 2);
  AppendPadded(name, local.tm_sec, 2);
  name += ' ';
  // Cut first, at a character boundary, so what is left is checked as a whole.
  std::string_view cut = title.substr(0, std::min(title.size(), kReportFileTitleBytes));
  if (cut.size() < title.size())
    while (!cut.empty() && (static_cast<unsigned char>(title[cut.size()]) & 0xC0) == 0x80) cut.remove_suffix(1);
  std::string safe;
  for (const char ch : cut) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool bad = byte < 0x20 || byte == 0x7F || std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos;
    safe += bad ? '_' : ch;
  }
  while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  name += safe.empty() ? "Report" : safe;
  name += ".pdf";
  return name;
}

}  // namespace torqwin::core
