// Layout of a diagnosis report: the page header (logo, title, workshop details, date-time,
// vehicle, diagnosis path), the table of a screen split into pages, and the page footer. The
// layout works on device pixels over abstract font metrics, so it is tested without a printer;
// the UI paints the resulting draw operations with QPainter onto a printer or a PDF file.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace torqwin::core {

enum class ReportFont { Title, Body, Footer };

// What the layout needs to know of the three report fonts. Widths and heights in device pixels.
class IReportFontMetrics {
 public:
  virtual ~IReportFontMetrics() = default;
  // Text height plus external leading.
  virtual int LineHeight(ReportFont font) const = 0;
  virtual int AverageCharWidth(ReportFont font) const = 0;
  // Width of one line of UTF-8 text.
  virtual int TextWidth(ReportFont font, std::string_view text) const = 0;
};

// Units of a printer: device pixels per point p = vertical dots per inch / 72 (integer, at least
// 1), the vertical unit 10 p, the horizontal margin 55 p and the font pixel sizes.
struct ReportUnits {
  int pixelsPerPoint = 1;
  int unit = 10;
  int margin = 55;
  int titlePixels = 16;  // bold
  int bodyPixels = 10;
  int footerPixels = 10;
};
ReportUnits ReportUnitsFor(int dotsPerInchY);

struct ReportPageSize {
  int width = 0;   // device pixels
  int height = 0;  // device pixels
};

// The context printed at the top of every page.
struct ReportHeader {
  std::string title;                    // "DTC", "Live Data"
  std::array<std::string, 5> workshop;  // company, address, telephone, fax, e-mail
  std::string dateTime;                 // ReportDateTimeText
  std::string vehicle;                  // the current vehicle name
  std::string menuPath;                 // menu trail, items joined with "->"
};

// A picture printed after the table (the live-data graphs); the layout only needs its size in
// picture pixels (one pixel is printed as one point, smaller when the body is narrower) and the
// line printed above it.
struct ReportPictureSize {
  int width = 0;
  int height = 0;
  std::string caption;
};

struct ReportTable {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;  // rows shorter than the headings get empty cells
  std::vector<ReportPictureSize> pictures;
};

struct ReportDrawOp {
  enum class Kind { Text, Logo, Line, Picture };
  enum class Align { Left, Right, Center };
  Kind kind = Kind::Text;
  ReportFont font = ReportFont::Body;
  Align align = Align::Left;
  // Text, Logo and Picture: the box (text is drawn from its top-left corner or aligned in it and
  // clipped to it). Line: from (x, y) to (x + width, y + height).
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string text;
  int picture = -1;  // Picture: index into ReportTable::pictures
};

struct ReportPage {
  std::vector<ReportDrawOp> ops;
};

// Lays the whole report out. Always at least one page; every page carries the header, the
// column headings and its number "- N -". A row taller than a page is continued on the next page.
std::vector<ReportPage> LayoutReport(const ReportHeader& header, const ReportTable& table, const ReportPageSize& page,
                                     const ReportUnits& units, const IReportFontMetrics& metrics);

// "%4d-%2d-%2d %2d:%2d:%2d" with blanks as "0", independent of the locale: 2024-03-05 09:07:02.
std::string ReportDateTimeText(const std::tm& local);
// "Path: " + vehicle + " / " + menu path with every "->" turned into " / ". Empty parts are left
// out with their separator.
std::string ReportPathText(std::string_view vehicle, std::string_view menuPath);
// Print job name: "Halvorn" + date-time + " " + title.
std::string ReportDocumentName(std::string_view dateTime, std::string_view title);
// File name of a saved report: "YYYYMMDD-HHMMSS " + title + ".pdf". The title part never names
// another folder: path separators, characters that cannot be part of a file name on every
// platform and control characters become "_"; trailing blanks and dots are dropped; it is cut
// to kReportFileTitleBytes bytes (never inside a character); empty, it is "Report".
inline constexpr size_t kReportFileTitleBytes = 100;
std::string ReportFileName(const std::tm& local, std::string_view title);

// Splits a text into lines no wider than `width`: at line breaks, then at the last blank or comma
// that fits, else (a word wider than the line) at the last character that fits. Never returns
// an empty list; every line holds at least one character of a non-empty paragraph.
std::vector<std::string> WrapReportText(std::string_view text, int width, ReportFont font,
                                        const IReportFontMetrics& metrics);

}  // namespace torqwin::core
