// The report layout with fixed font metrics: every character is 6 pixels wide, a body and footer
// line 12 pixels high, a title line 20; an A4 page at 72 dots per inch.
#include "core/reports/report_layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace torqwin::core {
namespace {

// One width serves both AverageCharWidth and TextWidth, so expected widths can be worked out by
// hand: 60 characters are 60 * 6 = 360 pixels.
constexpr int kChar = 6;
constexpr int kLine = 12;

// Stands in for a real font, so that line breaks and page counts come out the same on every
// machine. Only the title font has a different height; the width ignores the font.
class FixedMetrics : public IReportFontMetrics {
 public:
  int LineHeight(ReportFont font) const override { return font == ReportFont::Title ? 20 : kLine; }
  int AverageCharWidth(ReportFont) const override { return kChar; }
  // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped.
  // "Grüße" is 7 bytes but 5 characters, so 30 pixels. A byte count would make the non-ASCII cases
  // in the Wrapping test break too early.
  int TextWidth(ReportFont, std::string_view text) const override {
    int n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n * kChar;
  }
};

const ReportPageSize kA4{595, 842};
// At 72 dots per inch one pixel is one point, so the tests that use kUnits can compare picture
// sizes with the layout without scaling them.
const ReportUnits kUnits = ReportUnitsFor(72);
const FixedMetrics kMetrics;

// Fills each header field the tests look for, so a test changes only the field it is about.
ReportHeader demoHeader() {
  ReportHeader h;
  h.title = "DTC";
  h.workshop = {"Acme Motors", "1 Main Street", "555-0100", "555-0101", "desk@acme.example"};
  h.dateTime = "2024-03-05 09:07:02";
  h.vehicle = "Demo car";
  // The steps of a menu path are joined by "->"; the printed path shows " / " in its place.
  h.menuPath = "Engine->Read codes";
  return h;
}

// Codes and descriptions carry the row number, so a lost, repeated or misplaced row can be told
// from its text. With rows = 0 the headings remain and the body is empty.
ReportTable dtcTable(int rows) {
  ReportTable t;
  t.headings = {"DTC", "Description", "Status"};
  for (int i = 0; i < rows; ++i)
    t.rows.push_back({"P" + std::to_string(1000 + i), "row " + std::to_string(i), "Current"});
  return t;
}

// Finds texts by their exact left edge, in drawing order; this is how the tests tell the header
// blocks apart. The pointers refer into page.ops, so the page must outlive the result and stay
// unchanged.
std::vector<const ReportDrawOp*> textsAt(const ReportPage& page, int x) {
  std::vector<const ReportDrawOp*> out;
  for (const auto& op : page.ops)
    if (op.kind == ReportDrawOp::Kind::Text && op.x == x) out.push_back(&op);
  return out;
}

// Compares the whole text of one drawing operation. A text that was wrapped is therefore not
// found, which some tests use as proof that it stayed on one line.
bool hasText(const ReportPage& page, const std::string& text) {
  return std::any_of(page.ops.begin(), page.ops.end(), [&](const ReportDrawOp& op) { return op.text == text; });
}

// Unlike hasText, this also catches a text that is printed twice on a page.
int countText(const ReportPage& page, const std::string& text) {
  return static_cast<int>(
      std::count_if(page.ops.begin(), page.ops.end(), [&](const ReportDrawOp& op) { return op.text == text; }));
}

// The y below which the table may not go: one body line above the footer area.
int bodyBottom() { return kA4.height - 5 * kLine - kLine; }

// Every table text stays inside its page's body and inside its column.
void expectInsideBody(const std::vector<ReportPage>& pages, int bodyTop) {
  for (const auto& page : pages) {
    for (const auto& op : page.ops) {
      // What lies above bodyTop belongs to the page header and the footer font to the page number;
      // neither has to keep to the table's limits.
      if (op.kind != ReportDrawOp::Kind::Text || op.y < bodyTop || op.font == ReportFont::Footer) continue;
      // For kA4 the limit is 842 - 60 - 12 = 770; a text may end exactly on it.
      EXPECT_LE(op.y + op.height, bodyBottom()) << op.text;
      // op.width is the room the layout gave the text, so a longer text would run into the next
      // column.
      EXPECT_LE(kMetrics.TextWidth(ReportFont::Body, op.text), op.width) << op.text;
    }
  }
}

TEST(ReportLayout, TwoHundredRowsSpanPagesEachWithHeaderHeadingsAndNumber) {
  const auto pages = LayoutReport(demoHeader(), dtcTable(200), kA4, kUnits, kMetrics);
  // Even a body reaching from the top edge of the page down to 770 would hold only 64 lines of 12
  // pixels, so 200 rows can't fit on three pages.
  ASSERT_GT(pages.size(), 3u);
  std::vector<std::string> printed;
  for (size_t i = 0; i < pages.size(); ++i) {
    const ReportPage& page = pages[i];
    SCOPED_TRACE(i);
    // Page numbers start at 1 while the index starts at 0: pages[0] prints "- 1 -".
    EXPECT_EQ(countText(page, "- " + std::to_string(i + 1) + " -"), 1);
    EXPECT_TRUE(hasText(page, "DTC"));
    EXPECT_TRUE(hasText(page, "Acme Motors"));
    EXPECT_TRUE(hasText(page, "Path: Demo car / Engine / Read codes"));
    EXPECT_TRUE(hasText(page, "Description")) << "headings repeat on every page";
    EXPECT_EQ(std::count_if(page.ops.begin(), page.ops.end(),
                            [](const ReportDrawOp& op) { return op.kind == ReportDrawOp::Kind::Logo; }),
              1);
    // Collects the descriptions page by page in drawing order. rfind with position 0 matches only
    // at the start of the text, so it works as a prefix test.
    for (const auto& op : page.ops)
      if (op.text.rfind("row ", 0) == 0) printed.push_back(op.text);
  }
  // Every row exactly once, in order.
  ASSERT_EQ(printed.size(), 200u);
  // The size check above must stop the test first, or this loop could index past the end of
  // printed.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(printed[i], "row " + std::to_string(i));
  // 21 units are 210 pixels here; texts above that count as header.
  expectInsideBody(pages, 21 * kUnits.unit);
}

TEST(ReportLayout, FooterIsRightAlignedOneMarginFromTheEdgeThreeLinesAboveTheBottom) {
  const auto pages = LayoutReport(demoHeader(), dtcTable(1), kA4, kUnits, kMetrics);
  ASSERT_EQ(pages.size(), 1u);
  const auto it =
      std::find_if(pages[0].ops.begin(), pages[0].ops.end(), [](const auto& op) { return op.text == "- 1 -"; });
  // The iterator is dereferenced below, so a missing footer has to end the test here.
  ASSERT_NE(it, pages[0].ops.end());
  EXPECT_EQ(it->align, ReportDrawOp::Align::Right);
  EXPECT_EQ(it->x + it->width, kA4.width - kUnits.margin);
  // That is 842 - 36 = 806, below the 770 where the table has to end, so the number and the last
  // row can't meet.
  EXPECT_EQ(it->y, kA4.height - 3 * kLine);
}

TEST(ReportLayout, EmptyWorkshopValuesAreEmptyLines) {
  ReportHeader h = demoHeader();
  h.workshop = {"Acme Motors", "", "555-0100", "", ""};
  const auto pages = LayoutReport(h, dtcTable(0), kA4, kUnits, kMetrics);
  ASSERT_EQ(pages.size(), 1u);
  // The first workshop line starts 3 units, or 30 pixels, from the top.
  const int top = 3 * kUnits.unit;
  const auto workshop = textsAt(pages[0], 4 * kUnits.margin);
  // An empty value produces no text operation at all, only a gap. Two of the five values are set,
  // so two operations remain at this x.
  ASSERT_EQ(workshop.size(), 2u);
  EXPECT_EQ(workshop[0]->y, top);
  EXPECT_EQ(workshop[1]->text, "555-0100");
  // The phone number is the third value and keeps the third slot, 30 + 2 * 12 = 54, although the
  // second is blank.
  EXPECT_EQ(workshop[1]->y, top + 2 * kLine);
  // The date-time keeps its place below five lines, empty or not.
  const auto below = textsAt(pages[0], 2 * kUnits.margin);
  ASSERT_GE(below.size(), 2u);
  EXPECT_EQ(below[0]->text, "2024-03-05 09:07:02");
  // The slots are reserved whether used or not: 30 + 5 * 12 = 90.
  EXPECT_EQ(below[0]->y, top + 5 * kLine);
  EXPECT_EQ(below[1]->text, "Demo car");

  // With all five values empty the block draws nothing, yet the date and time must stand at the
  // same height as before.
  h.workshop = {};
  const auto blank = LayoutReport(h, dtcTable(0), kA4, kUnits, kMetrics);
  EXPECT_TRUE(textsAt(blank[0], 4 * kUnits.margin).empty());
  EXPECT_EQ(textsAt(blank[0], 2 * kUnits.margin)[0]->y, top + 5 * kLine);
}

// Each "->" turns into " / ", and the vehicle goes in front as one more step. An empty vehicle or
// path brings no separator with it, but an empty step inside the path is kept: "a->->b" has three
// steps, the middle one empty.
TEST(ReportLayout, PathText) {
  struct Case {
    const char* vehicle;
    const char* path;
    const char* expected;
  } cases[] = {
      {"BENZ", "Engine->Read codes", "Path: BENZ / Engine / Read codes"},
      {"Demo car", "Engine", "Path: Demo car / Engine"},
      {"Demo car", "", "Path: Demo car"},
      {"", "Engine->Read codes", "Path: Engine / Read codes"},
      {"", "", "Path: "},
      {"V", "a->->b", "Path: V / a /  / b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportPathText(c.vehicle, c.path), c.expected) << c.vehicle << "|" << c.path;
}

TEST(ReportLayout, LongPathWrapsWithIndentedContinuationLines) {
  ReportHeader h = demoHeader();
  h.menuPath.clear();
  // Puts "->" between the names only, not before the first. With the prefix and the vehicle the
  // printed path is 424 characters, or 2544 pixels, against a page width of 595.
  for (int i = 0; i < 30; ++i) h.menuPath += (i ? "->" : "") + std::string("Function ") + std::to_string(i);
  const auto pages = LayoutReport(h, dtcTable(3), kA4, kUnits, kMetrics);
  const int m = kUnits.margin;
  std::vector<const ReportDrawOp*> path;
  // The first path line is known by its "Path: " prefix, the continuation lines by their indent of
  // three margins.
  for (const auto& op : pages[0].ops)
    if (op.kind == ReportDrawOp::Kind::Text && (op.text.rfind("Path: ", 0) == 0 || op.x == 3 * m)) path.push_back(&op);
  // Guards path[0] and path.back() below, and makes sure there are at least two continuation lines
  // to compare.
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path[0]->x, m);
  for (size_t i = 1; i < path.size(); ++i) {
    EXPECT_EQ(path[i]->x, 3 * m);
    EXPECT_EQ(path[i]->y, path[i - 1]->y + kLine);
    // A continuation line starts three margins in and must still leave one margin on the right,
    // hence four in all. The first line starts at one margin and so loses only two.
    EXPECT_LE(kMetrics.TextWidth(ReportFont::Body, path[i]->text), kA4.width - 4 * m);
  }
  EXPECT_LE(kMetrics.TextWidth(ReportFont::Body, path[0]->text), kA4.width - 2 * m);
  // The table starts below the last path line.
  for (const auto& op : pages[0].ops) {
    // The heading marks the top of the table. If the table kept a fixed place, a long path would
    // be printed over it.
    if (op.text == "Description") {
      EXPECT_GT(op.y, path.back()->y);
    }
  }
}

// The cases fix the rules for a break. A space at the break is dropped, but a comma stays on its
// line: "a,b,c,d,e,f" at 4 characters gives "a,b,", "c,d," and "e,f". A word too long for the line
// is cut at its width. "\n" and "\r\n" each end a line, and empty text gives one empty line rather
// than none.
TEST(ReportLayout, Wrapping) {
  struct Case {
    const char* text;
    int chars;  // line width in characters
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 10, {"short"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"one two three", 9, {"one two", "three"}},
      {"a,b,c,d,e,f", 4, {"a,b,", "c,d,", "e,f"}},
      {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},  // a word wider than its column
      {"first\nsecond line", 20, {"first", "second line"}},
      {"crlf\r\nnext", 20, {"crlf", "next"}},
      {"", 5, {""}},
      {"a\n\nb", 5, {"a", "", "b"}},
      {"tiny", 0, {"t", "i", "n", "y"}},  // narrower than one character: one per line
      {"Grüße aus Köln", 5, {"Grüße", "aus", "Köln"}},
      {"Ошибка датчика", 6, {"Ошибка", "датчик", "а"}},
  };
  for (const auto& c : cases) {
    // Widths are given in characters and turned into pixels here: 9 characters are 54 pixels. "one
    // two" takes 42 and "one two three" 78, so the break falls before "three".
    EXPECT_EQ(WrapReportText(c.text, c.chars * kChar, ReportFont::Body, kMetrics), c.lines) << c.text;
  }
}

TEST(ReportLayout, RowTallerThanAPageIsContinuedAndEnds) {
  ReportTable t;
  t.headings = {"Name", "Value"};
  std::string tall;
  // 500 lines of 12 pixels are 6000 pixels, while the table may not pass 770 on a page, so this
  // one row has to be split over many pages.
  for (int i = 0; i < 500; ++i) tall += "line " + std::to_string(i) + "\n";
  // The short rows on both sides show that the layout enters and leaves the split row properly;
  // "after" must still be printed at the very end.
  t.rows = {{"before", "1"}, {"tall", tall}, {"after", "2"}};
  const auto pages = LayoutReport(demoHeader(), t, kA4, kUnits, kMetrics);
  ASSERT_GT(pages.size(), 5u);
  std::vector<std::string> lines;
  for (const auto& page : pages)
    for (const auto& op : page.ops)
      if (op.text.rfind("line ", 0) == 0) lines.push_back(op.text);
  ASSERT_EQ(lines.size(), 500u);
  // A line lost or repeated at a page break would shift all the numbers after it.
  for (int i = 0; i < 500; ++i) EXPECT_EQ(lines[i], "line " + std::to_string(i));
  EXPECT_TRUE(hasText(pages.back(), "after"));
  expectInsideBody(pages, 21 * kUnits.unit);
}

TEST(ReportLayout, PageTooSmallForOneLineStillEnds) {
  // With a height of 200 the table would have to end at 200 - 60 - 12 = 128, which the header
  // already takes up.
  const ReportPageSize tiny{595, 200};
  const auto pages = LayoutReport(demoHeader(), dtcTable(5), tiny, kUnits, kMetrics);
  // Not even one line fits below the header: each page still prints something of a row.
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_TRUE(hasText(pages.back(), "row 4"));
}

TEST(ReportLayout, EmptyListGivesOnePageWithHeaderAndHeadings) {
  const auto pages = LayoutReport(demoHeader(), dtcTable(0), kA4, kUnits, kMetrics);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(hasText(pages[0], "DTC"));
  EXPECT_TRUE(hasText(pages[0], "Description"));
  EXPECT_TRUE(hasText(pages[0], "- 1 -"));

  // A default table has no headings either, so there are no columns to share the width among. The
  // page and its number must come out all the same.
  const auto bare = LayoutReport(demoHeader(), ReportTable{}, kA4, kUnits, kMetrics);
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_TRUE(hasText(bare[0], "- 1 -"));
}

// A load test with two kinds of long cell: words can break at commas and spaces, solid only by
// cutting at the column width. Each cell is 6000 pixels of text, ten times the page width.
TEST(ReportLayout, ThreeHundredRowsOfThousandCharacterCellsFinish) {
  ReportTable t;
  t.headings = {"A", "B", "C"};
  std::string words;
  while (words.size() < 1000) words += "sensor,value ";
  // One unbroken run of characters, so there is no place to break other than the column edge.
  const std::string solid(1000, 'x');
  for (int i = 0; i < 300; ++i) t.rows.push_back({words.substr(0, 1000), solid, std::to_string(i)});
  const auto pages = LayoutReport(demoHeader(), t, kA4, kUnits, kMetrics);
  EXPECT_GT(pages.size(), 100u);
  // The last cell of the last row shows that the layout got through all 300 rows.
  EXPECT_TRUE(hasText(pages.back(), "299"));
  expectInsideBody(pages, 21 * kUnits.unit);
}

TEST(ReportLayout, ColumnsNarrowForShortTextWideForLongText) {
  ReportTable t;
  t.headings = {"DTC", "Description", "St"};
  // 60 characters are 360 pixels, which fit on one line only if the short columns give up their
  // share of the width.
  t.rows = {{"P0100", std::string(60, 'd'), "ok"}};
  const auto pages = LayoutReport(demoHeader(), t, kA4, kUnits, kMetrics);
  // Returns the first operation with exactly this text, or null. Finding the 60 characters in one
  // piece proves that the description was not wrapped.
  const auto find = [&](const std::string& s) {
    for (const auto& op : pages[0].ops)
      if (op.text == s) return &op;
    // The cast gives both return statements of the lambda the same type; a plain nullptr would not
    // compile.
    return static_cast<const ReportDrawOp*>(nullptr);
  };
  const auto* code = find("P0100");
  const auto* description = find(std::string(60, 'd'));
  const auto* status = find("ok");
  ASSERT_TRUE(code && description && status);  // the long description fits on one line
  // "P0100" itself needs only 5 * 6 = 30 pixels.
  EXPECT_LT(code->width, 80);
  // The last column takes what is left, up to the right margin (less its cell padding).
  EXPECT_EQ(status->x + status->width, kA4.width - kUnits.margin - kChar / 2);
}

TEST(ReportLayout, PicturesFollowTheTableScaledToTheBody) {
  ReportTable t = dtcTable(2);
  // The sizes are width and height: one too wide for the body, one that fits, and one too tall for
  // any page.
  t.pictures = {{2000, 400}, {300, 200}, {300, 5000}};
  const auto pages = LayoutReport(demoHeader(), t, kA4, kUnits, kMetrics);
  std::vector<const ReportDrawOp*> pictures;
  for (const auto& page : pages)
    for (const auto& op : page.ops)
      if (op.kind == ReportDrawOp::Kind::Picture) pictures.push_back(&op);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0]->width, kA4.width - 2 * kUnits.margin);
  // The height shrinks in the same proportion as the width. The multiplication comes first because
  // the division is in whole numbers: 400 / 2000 alone would be 0.
  EXPECT_EQ(pictures[0]->height, 400 * pictures[0]->width / 2000);
  EXPECT_EQ(pictures[1]->width, 300);
  // A height of 5000 exceeds the whole page, so this picture has to be scaled by its height, not
  // its width.
  EXPECT_LE(pictures[2]->y + pictures[2]->height, bodyBottom());
}

TEST(ReportLayout, PicturesArePrintedAtOnePointPerPixelUnderTheirCaption) {
  // 144 dots per inch: two device pixels per point.
  const ReportUnits units = ReportUnitsFor(144);
  // Twice the pixels in both directions, so the paper is still A4 at the doubled resolution.
  const ReportPageSize page{2 * kA4.width, 2 * kA4.height};
  ReportTable t = dtcTable(1);
  t.pictures = {{100, 40, "Engine speed (rpm)"}, {2000, 100, ""}};
  const auto pages = LayoutReport(demoHeader(), t, page, units, kMetrics);
  // The y comparisons below mean something only when everything is on one page.
  ASSERT_EQ(pages.size(), 1u);
  const auto& ops = pages[0].ops;
  std::vector<const ReportDrawOp*> pictures;
  for (const auto& op : ops)
    if (op.kind == ReportDrawOp::Kind::Picture) pictures.push_back(&op);
  ASSERT_EQ(pictures.size(), 2u);
  // Narrower than the body: its own size in points.
  EXPECT_EQ(pictures[0]->width, 200);
  // Two device pixels per picture pixel: 100 by 40 becomes 200 by 80.
  EXPECT_EQ(pictures[0]->height, 80);
  // Wider: the body width, in proportion.
  EXPECT_EQ(pictures[1]->width, page.width - 2 * units.margin);
  // One pixel of tolerance leaves room for rounding to whole pixels.
  EXPECT_NEAR(pictures[1]->height, 100.0 * pictures[1]->width / 2000, 1);
  const auto caption = std::find_if(ops.begin(), ops.end(), [](const ReportDrawOp& op) {
    return op.kind == ReportDrawOp::Kind::Text && op.text == "Engine speed (rpm)";
  });
  ASSERT_NE(caption, ops.end());
  EXPECT_EQ(caption->x, pictures[0]->x);
  // kMetrics does not scale with the resolution, so a line is 12 pixels high here too.
  EXPECT_EQ(caption->y + kLine, pictures[0]->y) << "the caption stands right above its picture";
  // An empty caption takes no line: the second picture follows one line below the first.
  EXPECT_EQ(pictures[1]->y, pictures[0]->y + pictures[0]->height + kLine);
}

TEST(ReportLayout, ACaptionNeverLeavesItsPicture) {
  // Pictures that each fill most of a page: every caption is on the page of its picture.
  ReportTable t = dtcTable(1);
  // Two pictures of 400 pixels need 800, more than the 770 available, so each one goes to its own
  // page. A caption placed without regard to its picture could then stay behind on the page
  // before.
  for (int i = 0; i < 3; ++i) t.pictures.push_back({400, 400, "Graph " + std::to_string(i)});
  const auto pages = LayoutReport(demoHeader(), t, kA4, kUnits, kMetrics);
  ASSERT_GE(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    int page = -1;
    for (size_t n = 0; n < pages.size(); ++n)
      if (hasText(pages[n], "Graph " + std::to_string(i))) page = static_cast<int>(n);
    // Stops the test if the caption is nowhere, before -1 is converted into an index.
    ASSERT_GE(page, 0);
    const auto& ops = pages[static_cast<size_t>(page)].ops;
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const ReportDrawOp& op) {
      // op.picture is the index into t.pictures. The picture must be the caption's own and fit
      // above the body limit.
      return op.kind == ReportDrawOp::Kind::Picture && op.picture == i && op.y + op.height <= bodyBottom();
    }));
  }
}

TEST(ReportLayout, UnitsFollowThePrinterResolution) {
  // 600 / 72 is 8.33 and is rounded down to 8. Unit, margin and title size then come to 10, 55 and
  // 16 times that: 80, 440 and 128.
  EXPECT_EQ(ReportUnitsFor(600).pixelsPerPoint, 8);
  EXPECT_EQ(ReportUnitsFor(600).unit, 80);
  EXPECT_EQ(ReportUnitsFor(600).margin, 440);
  EXPECT_EQ(ReportUnitsFor(600).titlePixels, 128);
  EXPECT_EQ(ReportUnitsFor(143).pixelsPerPoint, 1);
  // The step from 1 to 2 comes exactly at 2 * 72 = 144; 143 still gives 1.
  EXPECT_EQ(ReportUnitsFor(144).pixelsPerPoint, 2);
  EXPECT_EQ(ReportUnitsFor(50).pixelsPerPoint, 1) << "a coarse device still gets non-zero units";
  // Zero dots per inch is treated like any coarse device, so no size becomes 0.
  EXPECT_EQ(ReportUnitsFor(0).unit, 10);
}

TEST(ReportLayout, DateTimeAndNames) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so tm_mon = 2 is March.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 2;
  EXPECT_EQ(ReportDateTimeText(t), "2024-03-05 09:07:02");
  EXPECT_EQ(ReportDocumentName("2024-03-05 09:07:02", "DTC"), "Halvorn2024-03-05 09:07:02 DTC");
  EXPECT_EQ(ReportFileName(t, "Live Data"), "20240305-090702 Live Data.pdf");
  // Each character that file names can't hold becomes one underscore; the seven after the "c" give
  // seven underscores.
  EXPECT_EQ(ReportFileName(t, "a/b:c*?\"<>|\\"), "20240305-090702 a_b_c_______.pdf");
  EXPECT_EQ(ReportFileName(t, ""), "20240305-090702 Report.pdf");
  // Dots at the end are removed, and nothing is left of "..", so the default name is used as for
  // an empty title.
  EXPECT_EQ(ReportFileName(t, ".."), "20240305-090702 Report.pdf");
  // A title never names another folder.
  EXPECT_EQ(ReportFileName(t, "../../etc/x"), "20240305-090702 .._.._etc_x.pdf");
  // Trailing dots and spaces go, leading dots stay; with the separators replaced they no longer
  // lead to a parent folder.
  EXPECT_EQ(ReportFileName(t, "..\\..\\x. ."), "20240305-090702 .._.._x.pdf");
  // The explicit length 6 is needed because the text contains a zero byte, where a plain literal
  // would end. Control characters become underscores as well.
  EXPECT_EQ(ReportFileName(t, std::string("a\x7f\tb\0c", 6)), "20240305-090702 a__b_c.pdf");
  // A long title is cut to 100 bytes, never inside a character: below, at and above the limit.
  const std::string ninetyNine(99, 'x');
  EXPECT_EQ(ReportFileName(t, ninetyNine + "y"), "20240305-090702 " + ninetyNine + "y.pdf");
  // 101 bytes: the last one is cut off.
  EXPECT_EQ(ReportFileName(t, ninetyNine + "yz"), "20240305-090702 " + ninetyNine + "y.pdf");
  EXPECT_EQ(ReportFileName(t, ninetyNine + "\u00e9"), "20240305-090702 " + ninetyNine + ".pdf");
  // 98 + 2 is exactly 100, so the two-byte character stays.
  EXPECT_EQ(ReportFileName(t, std::string(98, 'x') + "\u00e9"),
            "20240305-090702 " + std::string(98, 'x') + "\u00e9.pdf");
  // A year below 1000 must be padded to four digits.
  t.tm_year = 999 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 59;
  EXPECT_EQ(ReportDateTimeText(t), "0999-12-31 23:59:59");
}

}  // namespace
}  // namespace torqwin::core
