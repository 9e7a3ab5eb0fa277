/*
 * Draws an empty page with a title header, the title coming from the screen table. Activation
 * clears the guide text and puts Back and Exit on the bottom bar, and Back switches to the main
 * page.
 */
#include "ui/screens/mshow_view.h"

#include <QPainter>
#include <array>

#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/theme.h"

namespace torqwin::ui {
namespace {

constexpr std::array<int, 2> kBottomSet{cmd::kBack, cmd::kExit};

}  // namespace

CMShowView::CMShowView(IFrameContext* frame, QWidget* parent) : CFormViewEx(kScreenId, frame, parent) {
  setObjectName(QStringLiteral("CMShowView"));
  const core::ScreenRow* row = core::FindScreen(kScreenId);
  // The length is passed along with the pointer, so the title needs no terminating null. A missing
  // table row gives an empty title.
  setWindowTitle(row != nullptr ? QString::fromLatin1(row->title.data(), static_cast<qsizetype>(row->title.size()))
                                : QString());
}

void CMShowView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() == nullptr) return;
  frame()->SetGuideText(QString());
  frame()->setBottomSet(kBottomSet);
}

void CMShowView::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kMainPage, true);
}

void CMShowView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kPage);
  paintTitleHeader(p, kHeaderHeight);
}

}  // namespace torqwin::ui
