// The one registry of pictures: every bitmap number the screens use (button faces in their
// normal, pressed and disabled states, bar strips, dialog backgrounds) maps onto a picture of
// ours, drawn from an SVG icon and the theme colours at the size asked for.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

namespace torqwin::ui {

enum class ArtState { Normal, Pressed, Disabled };

class ArtRegistry {
 public:
  // True when the number has a picture.
  static bool has(int bitmapNumber);
  // The picture's natural size (button bitmaps decide button sizes).
  static QSize nominalSize(int bitmapNumber);
  // The picture at `size` (device pixels = size x `dpr`); a null pixmap for unknown numbers.
  static QPixmap pixmap(int bitmapNumber, QSize size, qreal dpr = 1.0);
  // The icon drawn on a bitmap button, or an empty name when the picture has none.
  static QString iconName(int bitmapNumber);
  static ArtState state(int bitmapNumber);

  // Draws a button in `rect`: the picture of `bitmapNumber` with its icon and, when given, the
  // label (below the icon on icon faces, centred on plain bodies), elided to fit.
  static void paintButton(QPainter& painter, const QRect& rect, int bitmapNumber, const QString& label,
                          const QFont& font);

  // A line icon of resources/art/icons tinted with `color`.
  static QPixmap iconPixmap(const QString& name, QColor color, QSize size, qreal dpr = 1.0);
  // The product emblem.
  static QPixmap logoPixmap(QSize size, qreal dpr = 1.0);
};

}  // namespace torqwin::ui
