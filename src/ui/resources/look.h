// The shell's shared look, in one place for every screen and page: the one keyboard focus mark,
// status chips (icon, colour and text, so colour never carries the meaning alone), and the
// metrics that follow the window's height and the "text size" setting.
// User-interface thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QAbstractButton;
class QAbstractItemView;
class QSlider;
class QPainter;

namespace torqwin::ui::look {

// ---- Focus ----------------------------------------------------------------------------------

// The focus mark is a solid outline in the accent colour, this wide, on every control and row.
inline constexpr int kFocusWidth = 3;
// Draws the focus mark just inside `r` (its outer edge on `r`'s edge).
void drawFocusMark(QPainter& p, const QRect& r, qreal radius = 6.0);

// ---- Status chips ---------------------------------------------------------------------------

enum class Status {
  None,       // no chip: plain text
  Fault,      // a fault now (current or intermittent trouble code, a failed check): red
  Warning,    // pending: amber
  Stored,     // stored, history: grey
  Ok,         // checked and fine: green
  Running,    // in progress or switched on: blue
  Recording,  // a recording goes on: red with a dot
};

QColor statusColour(Status status);
// Trouble-code states as the diagnostic program writes them ("Current", "Pending", "Stored", ...).
Status dtcStatus(const QString& text);
// Results of a check or an output's state ("OK", "2 trouble codes", "Checking ...", "ON").
Status resultStatus(const QString& text);

// The chip's size for `text` in `font` (icon, gap, text, padding).
QSize chipSize(const QString& text, const QFont& font);
// Draws a chip for `text` in `cell` (aligned by `alignment`, vertically centred, elided to the
// cell); returns the chip's rectangle.
QRect drawChip(QPainter& p, const QRect& cell, Status status, const QString& text, const QFont& font,
               Qt::Alignment alignment = Qt::AlignLeft);
// The icon of a status alone, in a square (also used by badges).
void drawStatusIcon(QPainter& p, const QRectF& square, Status status);

// ---- Plain pages ----------------------------------------------------------------------------

// A standard list (settings pages, update, feedback, recordings) drawn as the diagnostic lists
// are: rows at least kMinRowHeight tall, the selection colour with its accent edge, the list font.
void styleList(QAbstractItemView* view);
// The title strip of a page: `title` at the left beside the accent mark, a line under it, over
// the top `headerHeight` pixels of `width`.
void drawTitleStrip(QPainter& p, int width, int headerHeight, const QString& title);
// A standard push or tool button a finger can hit: at least kTouchTarget in both directions.
void styleTouchButton(QAbstractButton* button);
// A horizontal position slider a finger can drag: an accent track up to the handle and a round
// handle of kSliderHandle pixels.
void styleSlider(QSlider* slider);
inline constexpr int kSliderHandle = 28;

// ---- Sizes ----------------------------------------------------------------------------------

// A finger-sized control is at least this big in both directions.
inline constexpr int kTouchTarget = 44;
// List and settings rows are at least this tall.
inline constexpr int kMinRowHeight = 40;
// A table over a whole screen is at most this wide (centred on a wider screen).
inline constexpr int kMaxTableWidth = 1500;

// The "text size" setting: 0 small, 1 normal (default), 2 large.
inline constexpr int kTextSizeSmall = 0;
inline constexpr int kTextSizeNormal = 1;
inline constexpr int kTextSizeLarge = 2;

// The scale of text and row heights for a window `windowHeight` pixels high at `textSize`:
// 1.0 at 700 pixels and normal text, growing with the height up to 1.5, and one step smaller or
// larger for the small and large settings.
double scaleFor(int windowHeight, int textSize);
// The scale in use (set by the main window as it is laid out; 1.0 until then).
double scale();
void setScale(double scale);
void setTextSize(int textSize);
int textSize();
// `pixels` at the scale in use, rounded.
int scaled(int pixels);
// The same, but never above `limit` (text in a bar of fixed height).
int scaledUpTo(int pixels, int limit);
// The window's bars (top, side, guide, bottom) grow with the scale as the lists do, but never
// below their size at 1024 x 700 and normal text: their entries are touch targets.
double chromeScale();
int chromeScaled(int pixels);

}  // namespace torqwin::ui::look
