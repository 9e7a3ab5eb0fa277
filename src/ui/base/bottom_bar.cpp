#include "ui/base/bottom_bar.h"

#include <QPainter>
#include <algorithm>

#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 52;
constexpr int kGap = 8;

// The common commands, left to right, each at its fixed place ("Exit" has no button).
int slotOf(int id) {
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
    b->setLabelFont(UiFonts::sized(13, true));
    b->setFixedSize(kButtonWidth, kButtonHeight);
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
  b->setLabelFont(UiFonts::sized(13, true));
  b->setFixedSize(kButtonWidth, kButtonHeight);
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
  return (static_cast<int>(vacant_.size()) + others) * (kButtonWidth + kGap);
}

void CBottomBar::layoutButtons() {
  const int y = (height() - kButtonHeight) / 2;
  const int common = static_cast<int>(vacant_.size());
  const int firstCommon = width() - common * (kButtonWidth + kGap);
  // A bar without buttons (the main page's) shows no vacant places either.
  for (SkinButton* v : vacant_) {
    v->move(firstCommon + slotOf(v->commandId()) * (kButtonWidth + kGap), y);
    v->setVisible(!buttons_.empty() && button(v->commandId()) == nullptr);
  }
  int x = firstCommon;
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    const int slot = slotOf((*it)->commandId());
    if (slot >= 0) {
      (*it)->move(firstCommon + slot * (kButtonWidth + kGap), y);
    } else {
      x -= kButtonWidth + kGap;
      (*it)->move(x, y);
    }
  }
}

void CBottomBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

void CBottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kChrome);
  p.fillRect(QRect(0, 0, width(), 2), theme::kAccent);
  const int right = width() - slotsWidth() - kGap;
  int x = 16;
  p.setRenderHint(QPainter::Antialiasing);
  if (busy_) {
    const QString text = QString::fromStdString(core::TextOr(0x100900A1, "Diagnosis running"));
    p.setFont(UiFonts::sized(14, true));
    const int w = p.fontMetrics().horizontalAdvance(text) + 34;
    const QRect badge(x, (height() - 28) / 2, w, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kAccent);
    p.drawRoundedRect(badge, 14, 14);
    p.setBrush(theme::kChromeText);
    p.drawEllipse(QPoint(badge.left() + 14, badge.center().y() + 1), 5, 5);
    p.setPen(theme::kChrome);
    p.drawText(badge.adjusted(24, 0, -8, 0), Qt::AlignCenter, text);
    x += w + 14;
  }
  if (!status_.isEmpty() && right > x) {
    p.setFont(UiFonts::sized(13));
    p.setPen(theme::kChromeMuted);
    p.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(status_, Qt::ElideRight, right - x));
  }
}

}  // namespace torqwin::ui
