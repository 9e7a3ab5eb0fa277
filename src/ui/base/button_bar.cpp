/*
 * Holds the command buttons of a screen in the order they were added and works out which of them
 * are on view and where. Adding a shown button, changing its visibility, paging and resizing all
 * lead to one layout pass, which announces its end so that screens can apply their own placement
 * afterwards. Clicks on ordinary buttons leave as command ids, while the two group buttons page
 * inside the bar. A screen's fixed enabled state is stored with the button and wins over the state
 * derived by the frame's callback.
 */
#include "ui/base/button_bar.h"

#include <QPainter>
#include <algorithm>

#include "ui/base/commands.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/theme.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

CButtonBar::CButtonBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CButtonBar"));
  setFixedHeight(theme::kButtonBarHeight);
}

QSize CButtonBar::buttonSize() const { return ArtRegistry::nominalSize(kButtonBitmap); }

// n buttons need n * w plus n + 1 gaps, hence the one gap taken off first. With w = 90 the gap is
// 10, and a bar 1000 wide gives (1000 - 10) / 100 = 9.
int CButtonBar::slotCount() const {
  const int w = buttonSize().width();
  const int gap = w / 9;
  return std::max(0, (width() - gap) / (w + gap));
}

// The click sends the id as a command; layoutButtons takes this connection off again for the group
// buttons. The caller places and shows the button.
SkinButton* CButtonBar::makeButton(int id) {
  auto* b = new SkinButton(id, this);
  b->setBitmaps(kButtonBitmap, kButtonPressedBitmap, 0);
  b->setText(cmd::label(id));
  b->setFixedSize(buttonSize());
  b->setFocusPolicy(Qt::TabFocus);
  connect(b, &SkinButton::clicked, this, [this, id] { emit commandTriggered(id); });
  return b;
}

void CButtonBar::ClearButtons() {
  // Buttons go later: the click that led here may still be running in one of them.
  for (Item& item : items_) {
    item.button->hide();
    item.button->deleteLater();
  }
  items_.clear();
  for (SkinButton* b : {next_, previous_}) {
    if (b != nullptr) {
      b->hide();
      b->deleteLater();
    }
  }
  next_ = previous_ = nullptr;
  group_ = 1;
  groupCount_ = 1;
}

// The button stays hidden until a layout places it, so it does not flash at the origin.
// buttonsChanged comes after the layout, when the item is already in the list and can be
// refreshed. The returned pointer belongs to the bar and must not be used after ClearButtons.
SkinButton* CButtonBar::AddButton(int id, bool shown) {
  SkinButton* b = makeButton(id);
  b->setVisible(false);
  items_.push_back(Item{b, shown, std::nullopt});
  if (shown) layoutButtons();
  emit buttonsChanged();
  return b;
}

// The result points into the vector, so it must not be kept across AddButton or ClearButtons.
CButtonBar::Item* CButtonBar::find(int id) {
  for (Item& item : items_) {
    if (item.button->commandId() == id) return &item;
  }
  return nullptr;
}

const CButtonBar::Item* CButtonBar::find(int id) const {
  for (const Item& item : items_) {
    if (item.button->commandId() == id) return &item;
  }
  return nullptr;
}

// The group buttons are not among the items and are null until a layout first needs them.
SkinButton* CButtonBar::GetButton(int id) const {
  if (id == cmd::kNextGroup) return next_;
  if (id == cmd::kPreviousGroup) return previous_;
  const Item* item = find(id);
  return item ? item->button : nullptr;
}

int CButtonBar::buttonIdAt(int index) const {
  if (index < 0 || index >= buttonCount()) return 0;
  return items_[static_cast<size_t>(index)].button->commandId();
}

void CButtonBar::ShowButton(int id, bool shown) {
  Item* item = find(id);
  if (item == nullptr) return;
  item->shown = shown;
  layoutButtons();
}

void CButtonBar::SetButtonLabel(int id, const QString& text) {
  if (SkinButton* b = GetButton(id)) b->setText(text);
}

void CButtonBar::SetButtonBitmaps(int id, int normal, int pressed, int disabled) {
  if (SkinButton* b = GetButton(id)) b->setBitmaps(normal, pressed, disabled);
}

// This lasts only until the next layout, which sets the standard size and position again; a screen
// repeats its placement on laidOut.
void CButtonBar::PlaceButton(int id, const QRect& rect) {
  if (SkinButton* b = GetButton(id)) {
    b->setFixedSize(rect.size());
    b->move(rect.topLeft());
  }
}

void CButtonBar::setButtonEnabled(int id, bool enabled) {
  Item* item = find(id);
  if (item == nullptr) return;
  item->forcedEnabled = enabled;
  item->button->setEnabled(enabled);
}

void CButtonBar::refreshEnabled(const std::function<bool(int)>& isEnabled) {
  for (Item& item : items_) {
    // The test asks whether a state was set, not what it is: a forced false stays false and does
    // not fall through to the callback.
    const bool on = item.forcedEnabled ? *item.forcedEnabled : isEnabled(item.button->commandId());
    item.button->setEnabled(on);
  }
}

// The index counts hidden buttons too, so a position keeps its command when others are shown or
// hidden. A button on another group's page is not visible and gives false. The command is sent
// directly, without a click on the button.
bool CButtonBar::pressButtonAt(int index) {
  if (index < 0 || index >= buttonCount()) return false;
  SkinButton* b = items_[static_cast<size_t>(index)].button;
  if (!b->isVisible() || !b->isEnabled()) return false;
  emit commandTriggered(b->commandId());
  return true;
}

// The clamp stops at the first and last group instead of wrapping round; groupCount_ is the value
// from the last layout.
void CButtonBar::showGroup(int delta) {
  const int wanted = std::clamp(group_ + delta, 1, groupCount_);
  if (wanted == group_) return;
  group_ = wanted;
  layoutButtons();
}

void CButtonBar::layoutButtons() {
  const QSize size = buttonSize();
  const int w = size.width();
  const int y = (height() - size.height()) / 2;
  std::vector<Item*> shown;
  for (Item& item : items_) {
    item.button->setFixedSize(size);
    if (item.shown)
      shown.push_back(&item);
    else
      item.button->hide();
  }
  // A leading Home button stands at the left end and takes no slot of its own.
  int left = 0;
  // Only a Home button that comes first among the shown ones is treated this way; elsewhere it is
  // laid out like the others.
  if (!shown.empty() && shown.front()->button->commandId() == cmd::kHome) {
    shown.front()->button->move(w / 9, y);
    shown.front()->button->show();
    left = w + w / 9;
    shown.erase(shown.begin());
  }
  const int area = width() - left;
  const int gapMin = w / 9;
  const int slotTotal = std::max(0, (area - gapMin) / (w + gapMin));
  const int n = static_cast<int>(shown.size());

  // Spreads the free width evenly before, between and after the buttons: four buttons of 90 in an
  // area of 1000 get gaps of (1000 - 360) / 5 = 128.
  auto placeRow = [&](const std::vector<SkinButton*>& row) {
    const int count = static_cast<int>(row.size());
    const int gap = std::max(0, (area - count * w) / (count + 1));
    int x = left + gap;
    for (SkinButton* b : row) {
      b->move(x, y);
      b->show();
      x += w + gap;
    }
  };

  if (n <= slotTotal) {
    for (SkinButton* b : {next_, previous_}) {
      if (b != nullptr) b->hide();
    }
    group_ = 1;
    groupCount_ = 1;
    std::vector<SkinButton*> row;
    for (Item* item : shown) row.push_back(item->button);
    placeRow(row);
  } else {
    if (next_ == nullptr) {
      next_ = makeButton(cmd::kNextGroup);
      // makeButton connected the click to commandTriggered. Without this disconnect, paging would
      // also send the group button's id as a command.
      disconnect(next_, &SkinButton::clicked, this, nullptr);
      connect(next_, &SkinButton::clicked, this, [this] { showGroup(+1); });
      previous_ = makeButton(cmd::kPreviousGroup);
      disconnect(previous_, &SkinButton::clicked, this, nullptr);
      connect(previous_, &SkinButton::clicked, this, [this] { showGroup(-1); });
    }
    // Two slots go to the group buttons. With 9 slots and 20 buttons, a group holds 7 and there
    // are (20 + 6) / 7 = 3 groups; the third starts at index 14 and has 6 buttons.
    const int perGroup = std::max(1, slotTotal - 2);
    groupCount_ = (n + perGroup - 1) / perGroup;
    // A wider bar can need fewer groups than before, so the current one may no longer exist.
    group_ = std::clamp(group_, 1, groupCount_);
    const int first = (group_ - 1) * perGroup;
    std::vector<SkinButton*> row{previous_};
    for (int i = 0; i < n; ++i) {
      SkinButton* b = shown[static_cast<size_t>(i)]->button;
      if (i >= first && i < first + perGroup)
        row.push_back(b);
      else
        b->hide();
    }
    while (static_cast<int>(row.size()) < perGroup + 1) row.push_back(nullptr);
    row.push_back(next_);
    // Fixed slots so that the group buttons stay at the ends.
    const int count = static_cast<int>(row.size());
    // The count includes the empty places, so a short last group keeps the spacing of a full one.
    const int gap = std::max(0, (area - count * w) / (count + 1));
    int x = left + gap;
    for (SkinButton* b : row) {
      if (b != nullptr) {
        b->move(x, y);
        b->show();
      }
      x += w + gap;
    }
    previous_->setEnabled(group_ > 1);
    next_->setEnabled(group_ < groupCount_);
  }
  emit laidOut();
}

void CButtonBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

void CButtonBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xEE, 0xF2, 0xF6));
  p.setPen(theme::kLine);
  p.drawLine(rect().topLeft(), rect().topRight());
}

}  // namespace torqwin::ui
