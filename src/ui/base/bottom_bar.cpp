#include "ui/base/bottom_bar.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/resources/look.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {
// At 1024 x 700; the bar grows with the window's scale (look::chromeScaled).
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 52;
constexpr int kGap = 8;

int buttonWidth() { return look::chromeScaled(kButtonWidth); }
int buttonHeight() { return look::chromeScaled(kButtonHeight); }
int gap() { return look::chromeScaled(kGap); }
QFont labelFont() { return UiFonts::sized(look::chromeScaled(13), true); }
QFont badgeFont() { return UiFonts::sized(look::chromeScaled(14), true); }
QString busyText() { return QString::fromStdString(core::TextOr(0x100900A1, "Diagnosis running")); }

// The common commands, left to right, each at its fixed place ("Exit" has no button).
int slotOf(int id) {
  // Only commands with pictures take a number, by the same test as in the constructor, so a result
  // of 0 or more is a place below vacant_.size(). If the second of three commands has no pictures,
  // the first gets 0 and the third 1. Any id without a place gives -1.
  int slot = 0;
  for (int common : cmd::kStandardDiagnosticSet) {
    if (!cmd::bottomBitmaps(common)) continue;
    if (common == id) return slot;
    ++slot;
  }
  return -1;
}

}  // namespace

CBottomBar::CBottomBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CBottomBar"));
  setFixedHeight(theme::kBottomBarHeight);
  for (int id : cmd::kStandardDiagnosticSet) {
    const auto bitmaps = cmd::bottomBitmaps(id);
    if (!bitmaps) continue;
    auto* b = new SkinButton(id, this);
    b->setObjectName(QStringLiteral("VacantSlot"));
    b->setBitmaps((*bitmaps)[0], (*bitmaps)[1], (*bitmaps)[2]);
    b->setText(cmd::label(id));
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(false);
    b->setAccessibleName(cmd::label(id) + QStringLiteral(" (not offered here)"));
    b->hide();
    vacant_.push_back(b);
  }
}

SkinButton* CBottomBar::vacantSlot(int id) const {
  for (SkinButton* b : vacant_) {
    if (b->commandId() == id) return b;
  }
  return nullptr;
}

void CBottomBar::SetBottomButton(int id) {
  const auto bitmaps = cmd::bottomBitmaps(id);
  if (!bitmaps) return;
  // A command asked for again gets a new button at the end of the order. The old one goes through
  // deleteLater, so it stays valid if this call comes from its own click.
  for (auto it = buttons_.begin(); it != buttons_.end(); ++it) {
    if ((*it)->commandId() == id) {
      (*it)->hide();
      (*it)->deleteLater();
      buttons_.erase(it);
      break;
    }
  }
  auto* b = new SkinButton(id, this);
  b->setBitmaps((*bitmaps)[0], (*bitmaps)[1], (*bitmaps)[2]);
  const QString label = cmd::label(id);
  b->setText(label);
  // The snapshot also answers a key of its own (the frame's F11).
  b->setToolTip(id == cmd::kSnapshot ? (label.isEmpty() ? QStringLiteral("Snapshot") : label) + QStringLiteral(" (F11)")
                                     : label);
  b->setAccessibleName(b->toolTip());
  b->setFocusPolicy(Qt::TabFocus);
  connect(b, &SkinButton::clicked, this, [this, id] { emit commandTriggered(id); });
  buttons_.push_back(b);
  layoutButtons();
  b->show();
}

SkinButton* CBottomBar::button(int id) const {
  for (SkinButton* b : buttons_) {
    if (b->commandId() == id) return b;
  }
  return nullptr;
}

void CBottomBar::ClearButtons() {
  for (SkinButton* b : buttons_) {
    b->hide();
    b->deleteLater();
  }
  buttons_.clear();
  layoutButtons();
}

void CBottomBar::refreshEnabled(const std::function<bool(int)>& isEnabled) {
  for (SkinButton* b : buttons_) b->setEnabled(isEnabled(b->commandId()));
}

void CBottomBar::setBusy(bool busy) {
  busy_ = busy;
  update();
}

void CBottomBar::setStatusText(const QString& text) {
  status_ = text;
  update();
}

int CBottomBar::slotsWidth() const {
  if (buttons_.empty()) return 0;
  int others = 0;
  for (SkinButton* b : buttons_) others += slotOf(b->commandId()) < 0 ? 1 : 0;
  return (static_cast<int>(vacant_.size()) + others) * (buttonWidth() + gap());
}

void CBottomBar::layoutButtons() {
  const int bw = buttonWidth();
  const int pitch = bw + gap();
  const int y = (height() - buttonHeight()) / 2;
  for (SkinButton* b : vacant_) sizeButton(b);
  for (SkinButton* b : buttons_) sizeButton(b);
  const int common = static_cast<int>(vacant_.size());
  // Each pitch includes a gap, so the last button stays one gap off the right edge: at width 1024,
  // with five places and a pitch of 104, the first starts at 504 and the last ends at 1016.
  const int firstCommon = width() - common * pitch;
  // A bar without buttons (the main page's) shows no vacant places either.
  for (SkinButton* v : vacant_) {
    v->move(firstCommon + slotOf(v->commandId()) * pitch, y);
    v->setVisible(!buttons_.empty() && button(v->commandId()) == nullptr);
  }
  // Walking backwards puts the latest of the other commands next to the common ones: from 504, the
  // last goes to 400 and the one before it to 296.
  int x = firstCommon;
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    const int slot = slotOf((*it)->commandId());
    if (slot >= 0) {
      (*it)->move(firstCommon + slot * pitch, y);
    } else {
      x -= pitch;
      (*it)->move(x, y);
    }
  }
}

void CBottomBar::sizeButton(SkinButton* b) const {
  b->setLabelFont(labelFont());
  b->setFixedSize(buttonWidth(), buttonHeight());
}

void CBottomBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

CBottomBar::StatusLayout CBottomBar::statusLayout() const {
  StatusLayout layout;
  const int right = width() - slotsWidth() - gap();
  const int left = 16;
  const int badgeHeight = look::chromeScaled(28);
  if (busy_) {
    // The 34 leaves room for the dot and the margins: at scale one paintEvent takes 28 - 4 at the
    // left and 8 at the right, 32 in all, so the words fit unless the cap on the right cuts the
    // mark.
    const int w = std::min(QFontMetrics(badgeFont()).horizontalAdvance(busyText()) + look::chromeScaled(34),
                           std::max(0, right - left));
    layout.badge = QRect(left, (height() - badgeHeight) / 2, w, badgeHeight);
  }
  layout.font = UiFonts::sized(look::chromeScaled(13));
  if (status_.isEmpty()) return layout;
  const int x = layout.badge.isNull() ? left : layout.badge.right() + 1 + look::chromeScaled(14);
  layout.text = QRect(x, 0, std::max(0, right - x), height());
  if (QFontMetrics(layout.font).horizontalAdvance(status_) <= layout.text.width()) return layout;
  // Too little room beside the mark: the text goes under it (or, alone, gets smaller), whole.
  layout.font = UiFonts::sized(look::chromeScaled(11));
  if (!layout.badge.isNull()) {
    const int textHeight = QFontMetrics(layout.font).height();
    layout.badge.moveTop(std::max(4, (height() - badgeHeight - 2 - textHeight) / 2));
    // bottom() is the last row inside the mark, so + 3 leaves the 2 free rows that the centring
    // above counts in.
    layout.text = QRect(left, layout.badge.bottom() + 3, std::max(0, right - left), textHeight);
  }
  return layout;
}

void CBottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kChrome);
  p.fillRect(QRect(0, 0, width(), 2), theme::kAccent);
  p.setRenderHint(QPainter::Antialiasing);
  const StatusLayout layout = statusLayout();
  if (busy_) {
    const QRect& badge = layout.badge;
    const int h = badge.height();
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kAccent);
    p.drawRoundedRect(badge, h / 2.0, h / 2.0);
    p.setBrush(theme::kChromeText);
    const int dot = look::chromeScaled(5);
    // For an even height center() rounds upwards: with 28 rows it lies 13 below the top, and + 1
    // makes that 14, the same as h / 2.
    p.drawEllipse(QPoint(badge.left() + h / 2, badge.center().y() + 1), dot, dot);
    p.setPen(theme::kChrome);
    p.setFont(badgeFont());
    const QRect words = badge.adjusted(h - 4, 0, -8, 0);
    p.drawText(words, Qt::AlignCenter, p.fontMetrics().elidedText(busyText(), Qt::ElideRight, words.width()));
  }
  if (layout.text.width() <= 0) return;
  p.setFont(layout.font);
  p.setPen(theme::kChromeMuted);
  p.drawText(layout.text, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(status_, Qt::ElideRight, layout.text.width()));
}

}  // namespace torqwin::ui
