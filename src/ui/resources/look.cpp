/*
 * Supplies the common drawing and sizing rules for screens: focus outline, status chips, list,
 * slider and button styling, and the display scale. Status text is first sorted into a Status by
 * word matching, and that value then picks the colour and the icon of a chip. Sizes pass through
 * one scale held in this file, which starts at 1.0 and changes only through setScale. Style sheets
 * and fonts take the scale at the moment they are applied, so lists need styling again after it
 * changes.
 */
#include "ui/resources/look.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui::look {

namespace {

double currentScale = 1.0;
int currentTextSize = kTextSizeNormal;

// Matches substrings anywhere in the text, ignoring case, so the order in which callers test their
// word lists decides texts that contain several of the words.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// Dark text on the amber of a warning, white on the other chip colours.
QColor chipTextColour(Status status) { return status == Status::Warning ? theme::kText : QColor(Qt::white); }

constexpr int kChipPadX = 8;
constexpr int kChipGap = 6;

}  // namespace

void drawFocusMark(QPainter& p, const QRect& r, qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(theme::kAccent, kFocusWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // A pen is centred on its path, so the path moves in by half the width. With a width of 3, a 100
  // x 40 rectangle gets a path from 1.5 to 98.5 across, and the stroke covers the outermost 3
  // pixels without crossing the edge.
  const qreal half = kFocusWidth / 2.0;
  QPainterPath path;
  path.addRoundedRect(QRectF(r).adjusted(half, half, -half, -half), radius, radius);
  p.drawPath(path);
  p.restore();
}

QColor statusColour(Status status) {
  switch (status) {
    case Status::Fault: return theme::kFault;
    case Status::Warning: return theme::kWarning;
    case Status::Stored: return theme::kStored;
    case Status::Ok: return theme::kOk;
    case Status::Running: return theme::kRunning;
    // Shares the fault colour; the icon, a filled dot instead of a crossed circle, tells the two
    // apart.
    case Status::Recording: return theme::kFault;
    case Status::None: break;
  }
  // Reached by None. The switch has no default, so compilers that check enum switches can point
  // out a newly added status.
  return theme::kText;
}

Status dtcStatus(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return Status::None;
  // Pending comes first, then the past states, then the present ones. "Pending, stored" is
  // therefore a Warning, and "Stored fault" is Stored although it also contains "fault".
  if (containsAny(text, {"pending"})) return Status::Warning;
  if (containsAny(text, {"stored", "history", "historic", "permanent", "past", "memory"})) return Status::Stored;
  if (containsAny(text, {"current", "active", "intermittent", "present", "confirmed", "fault"})) return Status::Fault;
  return Status::Stored;  // a state this shell does not know: shown, but calm
}

Status resultStatus(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty()) return Status::None;
  // Must be tried before the fault words, because "no faults" contains "fault". The pattern covers
  // the whole text, so "0 faults" is Ok while "10 faults" does not match and falls through to
  // Fault. Being static, it is compiled once.
  static const QRegularExpression noFault(
      QStringLiteral(
          "^(ok|pass(ed)?|good|no (faults?|errors?|trouble codes?|dtcs?)|0 (faults?|errors?|trouble codes?|dtcs?))$"),
      QRegularExpression::CaseInsensitiveOption);
  if (noFault.match(text).hasMatch()) return Status::Ok;
  // "nok" is found here, since the pattern above accepts "ok" only as the entire text.
  if (containsAny(text, {"trouble code", "fault", "dtc", "error", "fail", "defect", "nok", "n.o.k"}))
    return Status::Fault;
  // Anchored at the start and closed by a word boundary: "ON" counts as running, "One" does not. A
  // text ending in three dots also counts, whatever its first word.
  static const QRegularExpression running(QStringLiteral("^(on|active|running|checking|testing)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (running.match(text).hasMatch() || text.endsWith(QLatin1String("..."))) return Status::Running;
  return Status::None;
}

// With a font 20 pixels high and a text 60 wide, this gives 8 + 20 + 6 + 60 + 8 = 102 by 28.
// drawChip uses the same paddings, so the two must change together.
QSize chipSize(const QString& text, const QFont& font) {
  const QFontMetrics fm(font);
  const int height = fm.height() + 8;
  const int icon = fm.height();
  return {kChipPadX + icon + kChipGap + fm.horizontalAdvance(text) + kChipPadX, height};
}

// Draws in the colour of the painter's current pen, so the caller sets that first. Shapes are
// fractions of the square's width, which assumes equal sides. The painter's state is restored at
// the end.
void drawStatusIcon(QPainter& p, const QRectF& square, Status status) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Read before the pen is replaced below, as it is the only source of the icon's colour.
  const QColor ink = p.pen().color();
  const qreal s = square.width();
  const QPointF c = square.center();
  // A 14 pixel square gets a 2 pixel stroke, and below 10.5 pixels the stroke stays at 1.5 so that
  // small icons remain visible. The round cap also turns the single point of the exclamation mark
  // into a dot.
  QPen pen(ink, std::max(1.5, s / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (status) {
    case Status::Fault: {  // a cross in a circle
      p.drawEllipse(c, s * 0.42, s * 0.42);
      const qreal d = s * 0.18;
      p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
      p.drawLine(QPointF(c.x() + d, c.y() - d), QPointF(c.x() - d, c.y() + d));
      break;
    }
    case Status::Warning: {  // an exclamation mark in a triangle
      QPainterPath t;
      t.moveTo(c.x(), square.top() + s * 0.08);
      t.lineTo(square.right() - s * 0.06, square.bottom() - s * 0.1);
      t.lineTo(square.left() + s * 0.06, square.bottom() - s * 0.1);
      t.closeSubpath();
      p.drawPath(t);
      p.drawLine(QPointF(c.x(), c.y() - s * 0.12), QPointF(c.x(), c.y() + s * 0.12));
      p.drawPoint(QPointF(c.x(), c.y() + s * 0.27));
      break;
    }
    case Status::Stored: {  // a clock: happened before
      p.drawEllipse(c, s * 0.42, s * 0.42);
      p.drawLine(c, QPointF(c.x(), c.y() - s * 0.25));
      p.drawLine(c, QPointF(c.x() + s * 0.18, c.y() + s * 0.1));
      break;
    }
    case Status::Ok: {  // a tick
      QPainterPath t;
      t.moveTo(square.left() + s * 0.15, c.y());
      t.lineTo(c.x() - s * 0.08, square.bottom() - s * 0.22);
      t.lineTo(square.right() - s * 0.12, square.top() + s * 0.2);
      p.drawPath(t);
      break;
    }
    case Status::Running: {  // a play mark
      QPainterPath t;
      t.moveTo(square.left() + s * 0.25, square.top() + s * 0.15);
      t.lineTo(square.right() - s * 0.15, c.y());
      t.lineTo(square.left() + s * 0.25, square.bottom() - s * 0.15);
      t.closeSubpath();
      p.setBrush(ink);
      p.drawPath(t);
      break;
    }
    case Status::Recording: {  // a filled dot
      p.setBrush(ink);
      p.drawEllipse(c, s * 0.32, s * 0.32);
      break;
    }
    case Status::None: break;
  }
  p.restore();
}

// Fits the chip to the cell, fills it, then draws icon and elided text over it. The returned
// rectangle is the one actually painted, which may be smaller than chipSize() reports.
QRect drawChip(QPainter& p, const QRect& cell, Status status, const QString& text, const QFont& font,
               Qt::Alignment alignment) {
  const QFontMetrics fm(font);
  QSize size = chipSize(text, font);
  // A cell that is too small shrinks the chip in both directions, so it does not paint over its
  // neighbours; the text then loses its end.
  size.setWidth(std::min(size.width(), cell.width()));
  size.setHeight(std::min(size.height(), cell.height()));
  int x = cell.left();
  if (alignment & Qt::AlignHCenter) x = cell.left() + (cell.width() - size.width()) / 2;
  // The + 1 makes up for QRect::right() being the last pixel inside the cell, not the edge after
  // it.
  if (alignment & Qt::AlignRight) x = cell.right() + 1 - size.width();
  const QRect chip(x, cell.top() + (cell.height() - size.height()) / 2, size.width(), size.height());
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath body;
  // A radius of half the height gives fully rounded ends.
  body.addRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
  p.fillPath(body, statusColour(status));
  // Has to come before drawStatusIcon, which takes its ink from this pen.
  p.setPen(chipTextColour(status));
  p.setFont(font);
  // Two pixels less than chipSize() reserves. A chip at its natural width therefore has two spare
  // pixels for the text, so rounding does not elide a text that fits.
  const int icon = fm.height() - 2;
  drawStatusIcon(p, QRectF(chip.left() + kChipPadX, chip.center().y() - icon / 2.0, icon, icon), status);
  const QRect textRect(chip.left() + kChipPadX + icon + kChipGap, chip.top(),
                       chip.width() - 2 * kChipPadX - icon - kChipGap, chip.height());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, textRect.width()));
  p.restore();
  return chip;
}

// The numbered places are filled from the lowest up: the first arg() call takes %1 to %3, the next
// %4, the last %5 and %6. Reordering the calls would put colours and sizes in the wrong places. At
// scale 1.0 the minimum item height is 40 + 4 = 44 pixels.
void styleList(QAbstractItemView* view) {
  // No dotted item frame of the style's own: the focus ring marks the list, the selection its row.
  view->setStyleSheet(QStringLiteral("QAbstractItemView { background: %1; color: %2; border: 1px solid %3; "
                                     "outline: 0; selection-background-color: %5; selection-color: %2; }"
                                     "QAbstractItemView::item { min-height: %4px; padding: 0px 12px; "
                                     "border-bottom: 1px solid %3; }"
                                     "QAbstractItemView::item:selected { background: %5; color: %2; "
                                     "border-left: 6px solid %6; }"
                                     // A table row's edge is drawn once, on its first column.
                                     "QAbstractItemView::item:selected:middle, "
                                     "QAbstractItemView::item:selected:last { border-left: 0px; }")
                          .arg(theme::kPage.name(), theme::kText.name(), theme::kLine.name())
                          .arg(scaled(kMinRowHeight) + 4)
                          .arg(theme::kSelection.name(), theme::kAccent.name()));
  // Starts from the shared bold font to keep its family, then drops the weight and sets the scaled
  // list size.
  QFont f = UiFonts::bold20();
  f.setBold(false);
  f.setPixelSize(scaled(17));
  view->setFont(f);
}

void drawTitleStrip(QPainter& p, int width, int headerHeight, const QString& title) {
  const QRect header(0, 0, width, headerHeight);
  // Only the lowest pixel row is left of the rectangle, row 47 for a strip of 48.
  p.fillRect(header.adjusted(0, headerHeight - 1, 0, 0), theme::kLine);
  // Leaves 10 pixels free above and below, so a 48 pixel strip has a mark 28 high; the strip must
  // be taller than 20 for the mark to show.
  p.fillRect(QRect(0, 10, 5, headerHeight - 20), theme::kAccent);
  // The painter is not saved here, so this font and the pen set next remain in force for whatever
  // the caller draws afterwards.
  p.setFont(UiFonts::sized(20, true));
  p.setPen(theme::kText);
  const QRect text = header.adjusted(18, 0, -12, -1);
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
}

// The negative margin lets the handle stand out from the 8 pixel groove: (28 - 8) / 2 = 10 above
// and below, with a corner radius of 14 to make it round. As in styleList, the arg() calls have to
// stay in the order of their numbers.
void styleSlider(QSlider* slider) {
  slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 8px; background: %1; border-radius: 4px; }"
                                       "QSlider::sub-page:horizontal { background: %2; border-radius: 4px; }"
                                       "QSlider::handle:horizontal { width: %3px; height: %3px; margin: -%4px 0px; "
                                       "border-radius: %5px; background: %2; border: 2px solid %6; }")
                            .arg(theme::kLine.name(), theme::kAccent.name())
                            .arg(kSliderHandle)
                            .arg((kSliderHandle - 8) / 2)
                            .arg(kSliderHandle / 2)
                            .arg(theme::kPage.name()));
  // Raises the minimum height but keeps a larger one that was set before.
  slider->setMinimumHeight(std::max(slider->minimumHeight(), kTouchTarget));
}

// Only raises the minimum size, so a button already set larger keeps its size. The touch target is
// in plain pixels and does not follow the scale.
void styleTouchButton(QAbstractButton* button) {
  button->setMinimumSize(std::max(button->minimumWidth(), kTouchTarget),
                         std::max(button->minimumHeight(), kTouchTarget));
}

double scaleFor(int windowHeight, int textSize) {
  // A window 840 high gives 1.2. Below 700 the factor stays at 1.0, and from 980 on it stays at
  // 1.4. The text step is multiplied in afterwards, so the result runs from 0.88 to 1.61.
  const double byHeight = std::clamp(windowHeight / 700.0, 1.0, 1.4);
  const double step = textSize == kTextSizeSmall ? 0.88 : textSize == kTextSizeLarge ? 1.15 : 1.0;
  return byHeight * step;
}

double scale() { return currentScale; }
// The bounds are wider than what scaleFor returns, so they matter only for values from elsewhere.
void setScale(double s) { currentScale = std::clamp(s, 0.5, 3.0); }
// Only stores the setting. Sizes change once a new result of scaleFor is passed to setScale.
void setTextSize(int ts) { currentTextSize = std::clamp(ts, kTextSizeSmall, kTextSizeLarge); }
int textSize() { return currentTextSize; }
int scaled(int pixels) { return static_cast<int>(std::lround(pixels * currentScale)); }
// A limit below the unscaled size is raised to that size. At scale 1.4, 20 pixels with limit 24
// give 24, and with limit 18 they give 20.
int scaledUpTo(int pixels, int limit) { return std::min(scaled(pixels), std::max(pixels, limit)); }
// At a scale of 0.88, scaled(44) is 39, but chromeScaled(44) stays at 44.
double chromeScale() { return std::max(1.0, currentScale); }
int chromeScaled(int pixels) { return static_cast<int>(std::lround(pixels * chromeScale())); }

}  // namespace torqwin::ui::look
