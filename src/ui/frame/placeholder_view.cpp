/*
 * Shows a card with an icon, the window title and a fixed note in place of a working screen, while
 * still taking part in navigation. Activation clears the guide path and, for two screen ids,
 * prepares the bottom bar for a diagnosis. Back leaves for screen 286 once a running diagnosis may
 * be aborted.
 */
#include "ui/frame/placeholder_view.h"

#include <QPainter>
#include <QPainterPath>

#include "core/channel/display_channel.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {

CPlaceholderView::CPlaceholderView(int screenId, const char* className, const QString& title, const char* icon,
                                   IFrameContext* frame, QWidget* parent)
    : CFormViewEx(screenId, frame, parent), icon_(QString::fromLatin1(icon)) {
  setObjectName(QString::fromLatin1(className));
  setWindowTitle(title);
}

void CPlaceholderView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() == nullptr) return;
  frame()->SetGuideText(QString());
  // The vehicle selection and the launch screen lead into a diagnosis: they install the
  // standard diagnostic set of the bottom bar. The vehicle selection creates the display buffer
  // the first time it is shown.
  if (screenId() == 131 || screenId() == 136) {
    // HasBuffer keeps a later visit from creating the mapping again.
    if (screenId() == 131 && !core::Display().HasBuffer()) {
      core::Display().CreateMapping(frame()->mainWindow()->windowTitle().toStdString());
    }
    CBottomBar* bottom = frame()->bottomBar();
    bottom->clearButtons();
    for (int id : {cmd::kOk, cmd::kBack, cmd::kPrint, cmd::kSnapshot, cmd::kPageUp, cmd::kPageDown, cmd::kExit}) {
      bottom->SetBottomButton(id);
    }
    // These commands have nothing to act on here; Back, Snapshot and Exit are left as they are.
    for (int id : {cmd::kOk, cmd::kPrint, cmd::kPageUp, cmd::kPageDown}) EnableCommand(id, false);
  }
}

void CPlaceholderView::OnBack() {
  CFormViewEx::OnBack();
  // A refused question keeps this screen and the diagnosis; the abort comes before the switch.
  if (frame() != nullptr && frame()->confirmTopBarNavigation()) {
    frame()->abortDiagnosis();
    frame()->SwitchScreen(286, true);
  }
}

void CPlaceholderView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), theme::kPage);
  // In an 800 x 500 view the card is min(752, 520, 452) = 452 wide and 452 * 3 / 5 + 40 = 311
  // high. At 120 or less just the background is painted.
  const int card = std::min({width() - 48, 520, std::max(0, height() - 48)});
  if (card <= 120) return;
  const int cardHeight = std::min(card * 3 / 5 + 40, height() - 48);
  const QRect r((width() - card) / 2, (height() - cardHeight) / 2, card, cardHeight);
  QPainterPath path;
  path.addRoundedRect(r, 14, 14);
  p.fillPath(path, theme::kRowAlt);
  p.setPen(QPen(theme::kLine, 2));
  p.drawPath(path);

  const int circle = std::min(96, cardHeight / 3);
  const QRect c(r.center().x() - circle / 2, r.top() + 28, circle, circle);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::kChrome);
  p.drawEllipse(c);
  // Integer arithmetic: a circle of 96 gives an icon of 52.
  const int icon = circle * 55 / 100;
  p.drawPixmap(c.center().x() - icon / 2 + 1, c.center().y() - icon / 2 + 1,
               ArtRegistry::IconPixmap(icon_, theme::kChromeText, QSize(icon, icon), 2.0));

  QFont titleFont = UiFonts::Sized(24, true);
  p.setFont(titleFont);
  p.setPen(theme::kText);
  const QRect titleRect(r.left() + 20, c.bottom() + 16, r.width() - 40, 34);
  // The title has a single line, so a long one is cut with an ellipsis.
  p.drawText(titleRect, Qt::AlignCenter, p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, titleRect.width()));
  p.setFont(UiFonts::Sized(15));
  p.setPen(theme::kMuted);
  // The note takes what is left below the title and ends 13 pixels above the card's last row.
  const QRect note(r.left() + 28, titleRect.bottom() + 8, r.width() - 56, r.bottom() - titleRect.bottom() - 20);
  p.drawText(note, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("This screen comes with a later version of Torqwin."));
}

}  // namespace torqwin::ui
