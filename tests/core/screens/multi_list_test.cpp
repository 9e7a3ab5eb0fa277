/*
 * Exercises the list on its own, without a channel: row and column limits, cell text, paging and
 * selection. Most tests start from ListOf, which adds the rows and then sets the page height.
 * Paging and selection are separate state, so moving between pages keeps selected rows, and
 * several return values report the resulting state, not whether the call did something.
 */
#include "core/screens/multi_list.h"

#include <gtest/gtest.h>

namespace torqwin::core {
namespace {

MultiList ListOf(int rows, int capacity) {
  MultiList list;
  for (int i = 0; i < rows; ++i) list.AddRow();
  list.SetPageCapacity(capacity);
  return list;
}

TEST(MultiList, RowsStopAtThreeHundred) {
  MultiList list;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(list.AddRow());
  EXPECT_FALSE(list.AddRow());
  EXPECT_EQ(list.RowCount(), 300);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0);
}

TEST(MultiList, CellTextRules) {
  MultiList list = ListOf(2, 10);
  ASSERT_TRUE(list.SetColumns(3));
  EXPECT_TRUE(list.SetCellText(1, 2, "x"));
  EXPECT_EQ(list.GetCellText(1, 2), "x");
  EXPECT_FALSE(list.SetCellText(2, 0, "row out of range"));
  EXPECT_FALSE(list.SetCellText(0, 3, "column out of range"));
  EXPECT_FALSE(list.SetCellText(0, 0, nullptr));
  // Seven columns are accepted as a count, but cell text is refused while there are more than six.
  // The rejected counts 0 and 11 then leave the 7 in place.
  ASSERT_TRUE(list.SetColumns(7));
  EXPECT_FALSE(list.SetCellText(0, 0, "more than six columns"));
  EXPECT_FALSE(list.SetColumns(0));
  EXPECT_FALSE(list.SetColumns(11));
  EXPECT_EQ(list.ColumnCount(), 7);
  // Long texts are cut at 255 characters, never inside a character.
  ASSERT_TRUE(list.SetColumns(1));
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += "\xC3\xA9";  // é
  ASSERT_TRUE(list.SetCellText(0, 0, longText));
  // Each é takes two bytes in UTF-8, so 300 of them make 600 bytes and the cut at 255 characters
  // keeps 510.
  EXPECT_EQ(list.GetCellText(0, 0)->size(), 255u * 2);
}

TEST(MultiList, CellTextEndsAtTheCharacterLimitOrAZeroByte) {
  using namespace std::string_literals;
  MultiList list = ListOf(1, 10);
  ASSERT_TRUE(list.SetColumns(1));
  // The s suffix on the literals keeps the embedded zero and what follows it: "ab\0cd"s has five
  // characters, of which the list stores two.
  struct Case {
    std::string text;
    std::string stored;
  } cases[] = {
      {std::string(254, 'a'), std::string(254, 'a')},
      {std::string(255, 'b'), std::string(255, 'b')},
      {std::string(256, 'c'), std::string(255, 'c')},
      {"ab\0cd"s, "ab"},
      {"\0x"s, ""},
      {"short", "short"},  // a shorter text replaces a longer one
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(list.SetCellText(0, 0, c.text));
    EXPECT_EQ(list.GetCellText(0, 0), c.stored) << c.text.size();
    ASSERT_TRUE(list.SetCellText(0, 0, std::string_view(c.text)));
    EXPECT_EQ(list.GetCellText(0, 0), c.stored) << c.text.size();
  }
}

TEST(MultiList, PagingOverTwentyFiveRowsOfTen) {
  MultiList list = ListOf(25, 10);
  EXPECT_TRUE(list.IsFirstPage());
  EXPECT_FALSE(list.IsLastPage());
  EXPECT_TRUE(list.PageDown());  // page 2 of 3: another follows
  EXPECT_EQ(list.FirstRowOfPage(), 10);
  // PageDown tells whether a further page follows the one now shown. This call does move, from row
  // 10 to row 20, and still returns false. PageUp mirrors this on reaching row 0.
  EXPECT_FALSE(list.PageDown());  // page 3: the last
  EXPECT_EQ(list.FirstRowOfPage(), 20);
  EXPECT_EQ(list.RowsOnPage(), 5);
  EXPECT_TRUE(list.IsLastPage());
  EXPECT_FALSE(list.PageDown());  // nothing further
  EXPECT_EQ(list.FirstRowOfPage(), 20);
  EXPECT_TRUE(list.PageUp());
  EXPECT_FALSE(list.PageUp());
  EXPECT_TRUE(list.IsFirstPage());
  EXPECT_FALSE(list.PageUp());
  list.ShowRow(24);
  EXPECT_EQ(list.FirstRowOfPage(), 20);
}

TEST(MultiList, OnePageListIsFirstAndLast) {
  MultiList list = ListOf(4, 10);
  EXPECT_TRUE(list.IsFirstPage());
  EXPECT_TRUE(list.IsLastPage());
  EXPECT_FALSE(list.PageDown());
}

TEST(MultiList, NewPageHeightKeepsTheFirstRowShown) {
  MultiList list = ListOf(40, 10);
  list.PageDown();
  list.PageDown();  // rows 20-29
  list.SetPageCapacity(15);
  // Only the visibility of row 20 is required, not a fixed page start: a page of rows 15-29
  // passes, and so does one starting at row 20.
  EXPECT_LE(list.FirstRowOfPage(), 20);
  EXPECT_GT(list.FirstRowOfPage() + list.RowsOnPage(), 20);
}

TEST(MultiList, SingleSelection) {
  MultiList list = ListOf(5, 10);
  list.Select(1);
  list.Select(3);
  EXPECT_FALSE(list.IsSelected(1));
  EXPECT_TRUE(list.IsSelected(3));
  EXPECT_EQ(list.SelectedRow(), 3);
  EXPECT_TRUE(list.ClickRow(2));
  EXPECT_EQ(list.SelectedCount(), 1);
  EXPECT_FALSE(list.ClickRow(5));
  // 0xFFFF stands for no row and drops the selection. SelectedRow then returns the row count, 5,
  // so callers must compare against it before using the result as an index.
  list.Select(0xFFFF);
  EXPECT_EQ(list.SelectedCount(), 0);
  EXPECT_EQ(list.SelectedRow(), 5);
}

TEST(MultiList, MultipleSelectionWithMaximum) {
  MultiList list = ListOf(5, 10);
  list.SetMultipleSelection(true);
  list.SetMaxSelection(2);
  EXPECT_TRUE(list.ClickRow(0));
  EXPECT_TRUE(list.ClickRow(1));
  EXPECT_FALSE(list.ClickRow(2));  // maximum reached
  EXPECT_FALSE(list.IsSelected(2));
  // ClickRow returns whether the row is selected afterwards, so false can mean refused at the
  // maximum or toggled off.
  EXPECT_FALSE(list.ClickRow(0));  // deselects
  EXPECT_EQ(list.SelectedCount(), 1);
  // SelectAll is not held to the maximum of 2 that limits clicks.
  list.SelectAll(true);
  EXPECT_EQ(list.SelectedCount(), 5);
  list.SelectAll(false);
  EXPECT_FALSE(list.IsSelected(1));
}

TEST(MultiList, ClearPageSelectionTouchesOnlyTheCurrentPage) {
  MultiList list = ListOf(15, 10);
  list.SetMultipleSelection(true);
  list.Select(2);
  list.Select(12);
  // Rows 10-14 become the current page here, so row 12 is cleared while row 2 on the first page
  // survives.
  list.PageDown();
  list.ClearPageSelection();
  EXPECT_TRUE(list.IsSelected(2));
  EXPECT_FALSE(list.IsSelected(12));
  EXPECT_EQ(list.SelectedCount(), 1);
}

}  // namespace
}  // namespace torqwin::core
