// The launch screen's description title in two lines at most: a longer one (translations often
// are) is cut with an ellipsis and shown whole as the label's tooltip, never clipped by the
// label's edge; a title that fits is shown as it is, without a tooltip.
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/catalogue/icon_grid.h"
#include "ui/catalogue/maker_view.h"
#include "ui/catalogue/shell_fixture.h"
#include "ui/launch/version_view.h"
#include "ui/layout_check.h"

namespace torqwin::test {
namespace {

class LaunchTitleTest : public ShellFixture {};

TEST_F(LaunchTitleTest, ALongTitleIsCutToTwoLinesWithTheWholeTitleAsTooltip) {
  install(europe(2));
  const std::string longTitle =
      "Демонстрационный автомобиль: двигатель, ABS, подушки безопасности, кондиционер и система "
      "контроля давления в шинах V1.00";
  write("SCAN/EUROPE/BORVA/EN/EN.txt", longTitle + "\r\nDescription\r\n");
  core::Catalogue().RescanCatalogue();
  makeFrame();
  const struct {
    int item;
    QString title;
    bool cut;
  } cases[] = {{0, QStringLiteral("Alden V1.00"), false}, {1, QString::fromStdString(longTitle), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    frame_->SwitchScreen(131, true);
    auto* selection = qobject_cast<ui::CMakerView*>(frame_->view(131));
    ASSERT_NE(selection, nullptr);
    QTest::mouseClick(selection->grid(), Qt::LeftButton, {}, selection->grid()->itemRect(c.item).center());
    auto* launch = qobject_cast<ui::CVersionView*>(frame_->view(136));
    ASSERT_NE(launch, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launch->descriptionTitle()->text().isEmpty(); }, 10000));
    QLabel* title = launch->descriptionTitle();
    if (c.cut) {
      EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
      EXPECT_EQ(title->text().count(QLatin1Char('\n')), 1);
      EXPECT_EQ(title->toolTip(), c.title);
    } else {
      EXPECT_EQ(title->text(), c.title);
      EXPECT_TRUE(title->toolTip().isEmpty());
    }
    EXPECT_LE(title->heightForWidth(title->width()), title->height() + 1);
    for (const std::string& fault : LayoutFaults(frame_.get()))
      EXPECT_EQ(fault.find("descriptionTitle"), std::string::npos) << fault;
    frame_->SwitchScreen(131, true);
  }
}

}  // namespace
}  // namespace torqwin::test
