/*
 * Checks how the button bar lays out its buttons, pages through those that do not fit, and reports
 * clicks. Each test builds a bar of a chosen width in a shown host window, adds buttons with
 * consecutive commands from 3100, and looks them up again by command. The width decides whether
 * the paging buttons 9001 and 9002 appear.
 */
#include "ui/base/button_bar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

struct Bar {
  explicit Bar(int width) {
    host.resize(width, 80);
    bar = new CButtonBar(&host);
    bar->setGeometry(0, 0, width, 64);
    host.show();
  }
  void add(int count) {
    for (int i = 0; i < count; ++i) bar->AddButton(3100 + i, true);
  }
  // Parent of the bar, which it deletes; it must also be shown, or isVisible would be false for
  // every button.
  QWidget host;
  CButtonBar* bar;
};

TEST(ButtonBar, AllButtonsFitCentredWithEqualGaps) {
  Bar b(1200);
  b.add(3);
  ASSERT_EQ(b.bar->GetButton(9001), nullptr);
  const int x0 = b.bar->GetButton(3100)->x();
  const int x1 = b.bar->GetButton(3101)->x();
  const int x2 = b.bar->GetButton(3102)->x();
  const int w = b.bar->buttonSize().width();
  EXPECT_EQ(x1 - x0, x2 - x1);
  // Three buttons leave four gaps, and the integer division can leave up to 3 pixels over on the
  // right.
  EXPECT_NEAR(x0, 1200 - (x2 + w), 3);  // centred
  b.bar->ShowButton(3101, false);       // a hidden button takes no place
  EXPECT_FALSE(b.bar->GetButton(3101)->isVisible());
  // Two buttons, three gaps: with buttons 150 wide, gap is 300 and they stand at 300 and 750.
  const int gap = (1200 - 2 * w) / 3;
  EXPECT_EQ(b.bar->GetButton(3100)->x(), gap);
  EXPECT_EQ(b.bar->GetButton(3102)->x(), 2 * gap + w);
}

TEST(ButtonBar, GroupButtonsPageThroughButtonsThatDoNotFit) {
  Bar b(900);
  const int slotTotal = b.bar->slotCount();
  ASSERT_GE(slotTotal, 3);
  // Paging takes two slots. With 6 slots a group holds 4, so 9 buttons make groups of 4, 4 and 1.
  const int perGroup = slotTotal - 2;
  const int count = perGroup * 2 + 1;  // three groups
  b.add(count);
  SkinButton* next = b.bar->GetButton(9001);
  SkinButton* previous = b.bar->GetButton(9002);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(previous, nullptr);
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  EXPECT_GT(next->x(), previous->x());
  EXPECT_TRUE(b.bar->GetButton(3100)->isVisible());
  EXPECT_FALSE(b.bar->GetButton(3100 + perGroup)->isVisible());

  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(b.bar->group(), 2);
  EXPECT_FALSE(b.bar->GetButton(3100)->isVisible());
  EXPECT_TRUE(b.bar->GetButton(3100 + perGroup)->isVisible());
  EXPECT_TRUE(previous->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(b.bar->group(), 3);
  EXPECT_FALSE(next->isEnabled());  // the last group
  QTest::mouseClick(previous, Qt::LeftButton);
  EXPECT_EQ(b.bar->group(), 2);

  // Clearing also removes the paging buttons, so `next` and `previous` must not be used after
  // this.
  b.bar->ClearButtons();
  EXPECT_EQ(b.bar->GetButton(9001), nullptr);
  EXPECT_EQ(b.bar->group(), 1);
}

TEST(ButtonBar, ClicksSendTheCommand) {
  Bar b(1200);
  b.add(2);
  QSignalSpy spy(b.bar, &CButtonBar::commandTriggered);
  QTest::mouseClick(b.bar->GetButton(3101), Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 3101);
}

}  // namespace
}  // namespace torqwin::ui
