/*
 * Draws button faces, button bodies, decorative strips and the message box background in code,
 * choosing what to draw from a constant table keyed by bitmap number. Each lookup goes through
 * find(), and an unknown number leads to an empty result or to nothing being drawn. pixmap()
 * renders a picture into a new pixmap, while paintButton() draws on the caller's painter and adds
 * a label. Icons come from SVG resources, are tinted to suit the button's state and are kept in a
 * cache shared by all callers.
 */
#include "ui/resources/art_registry.h"

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "ui/resources/theme.h"

namespace torqwin::ui {
namespace {

enum class Kind {
  Face,    // a bottom-bar button: icon on the dark chrome
  Body,    // a labelled button body (button bar, message box)
  Strip,   // a decorative line or column bar
  Dialog,  // the message box background
};

// One row of the table: `kind` selects the paint routine and `state` its colours. Width and height
// are only the nominal size; drawing follows the size the caller asks for.
struct Entry {
  int number;
  Kind kind;
  ArtState state;
  const char* icon;
  int width;
  int height;
};

constexpr int kFaceW = 88;
constexpr int kFaceH = 52;

// Bitmap numbers used by the screens and what we draw for each.
constexpr Entry kEntries[] = {
    // Bottom bar faces: normal, pressed, disabled.
    {356, Kind::Face, ArtState::Normal, "back", kFaceW, kFaceH},
    {378, Kind::Face, ArtState::Pressed, "back", kFaceW, kFaceH},
    {426, Kind::Face, ArtState::Disabled, "back", kFaceW, kFaceH},
    {393, Kind::Face, ArtState::Normal, "page-up", kFaceW, kFaceH},
    {394, Kind::Face, ArtState::Pressed, "page-up", kFaceW, kFaceH},
    {412, Kind::Face, ArtState::Disabled, "page-up", kFaceW, kFaceH},
    {395, Kind::Face, ArtState::Normal, "page-down", kFaceW, kFaceH},
    {396, Kind::Face, ArtState::Pressed, "page-down", kFaceW, kFaceH},
    {411, Kind::Face, ArtState::Disabled, "page-down", kFaceW, kFaceH},
    {360, Kind::Face, ArtState::Normal, "ok", kFaceW, kFaceH},
    {379, Kind::Face, ArtState::Pressed, "ok", kFaceW, kFaceH},
    {427, Kind::Face, ArtState::Disabled, "ok", kFaceW, kFaceH},
    {419, Kind::Face, ArtState::Normal, "print", kFaceW, kFaceH},
    {420, Kind::Face, ArtState::Pressed, "print", kFaceW, kFaceH},
    {421, Kind::Face, ArtState::Disabled, "print", kFaceW, kFaceH},
    {363, Kind::Face, ArtState::Normal, "camera", kFaceW, kFaceH},
    {381, Kind::Face, ArtState::Pressed, "camera", kFaceW, kFaceH},
    {428, Kind::Face, ArtState::Disabled, "camera", kFaceW, kFaceH},
    {361, Kind::Face, ArtState::Normal, "save", kFaceW, kFaceH},
    {380, Kind::Face, ArtState::Pressed, "save", kFaceW, kFaceH},
    {424, Kind::Face, ArtState::Normal, "refresh", kFaceW, kFaceH},
    {425, Kind::Face, ArtState::Pressed, "refresh", kFaceW, kFaceH},
    {433, Kind::Face, ArtState::Normal, "upload", kFaceW, kFaceH},
    {432, Kind::Face, ArtState::Pressed, "upload", kFaceW, kFaceH},
    {431, Kind::Face, ArtState::Normal, "list", kFaceW, kFaceH},
    {430, Kind::Face, ArtState::Pressed, "list", kFaceW, kFaceH},
    {447, Kind::Face, ArtState::Normal, "download", kFaceW, kFaceH},
    {448, Kind::Face, ArtState::Pressed, "download", kFaceW, kFaceH},
    {486, Kind::Face, ArtState::Disabled, "download", kFaceW, kFaceH},
    {443, Kind::Face, ArtState::Normal, "select-all", kFaceW, kFaceH},
    {285, Kind::Face, ArtState::Pressed, "select-all", kFaceW, kFaceH},
    {245, Kind::Face, ArtState::Disabled, "select-all", kFaceW, kFaceH},
    {467, Kind::Face, ArtState::Normal, "arrow-left", kFaceW, kFaceH},
    {468, Kind::Face, ArtState::Pressed, "arrow-left", kFaceW, kFaceH},
    {469, Kind::Face, ArtState::Normal, "arrow-right", kFaceW, kFaceH},
    {470, Kind::Face, ArtState::Pressed, "arrow-right", kFaceW, kFaceH},
    {439, Kind::Face, ArtState::Normal, "download", kFaceW, kFaceH},
    {440, Kind::Face, ArtState::Pressed, "download", kFaceW, kFaceH},
    {441, Kind::Face, ArtState::Normal, "delete", kFaceW, kFaceH},
    {442, Kind::Face, ArtState::Pressed, "delete", kFaceW, kFaceH},
    // "Save as PDF" beside Print (numbers of our own).
    {2140, Kind::Face, ArtState::Normal, "save-pdf", kFaceW, kFaceH},
    {2141, Kind::Face, ArtState::Pressed, "save-pdf", kFaceW, kFaceH},
    {2142, Kind::Face, ArtState::Disabled, "save-pdf", kFaceW, kFaceH},
    // Button bar buttons (409 sets the size of every button of the bar) and message box buttons.
    {409, Kind::Body, ArtState::Normal, "", 132, 48},
    {410, Kind::Body, ArtState::Pressed, "", 132, 48},
    {407, Kind::Body, ArtState::Normal, "", 232, 77},
    {408, Kind::Body, ArtState::Pressed, "", 232, 77},
    {320, Kind::Body, ArtState::Normal, "", 130, 30},
    // The read-only value cells of the VCI Connect page (serial number, status).
    {509, Kind::Body, ArtState::Normal, "", 130, 30},
    // Decorative bars: top line, bottom line, left column, right column.
    {415, Kind::Strip, ArtState::Normal, "", 64, 6},
    {416, Kind::Strip, ArtState::Normal, "", 64, 6},
    {417, Kind::Strip, ArtState::Normal, "", 6, 64},
    {418, Kind::Strip, ArtState::Normal, "", 6, 64},
    // The message box.
    {304, Kind::Dialog, ArtState::Normal, "", 478, 246},
};

// Linear search in which the first match wins, so a number entered twice would only ever show its
// first row. The pointer refers to the constant table and stays valid.
const Entry* find(int number) {
  for (const Entry& e : kEntries) {
    if (e.number == number) return &e;
  }
  return nullptr;
}

// Normal and pressed faces share one ink; only their body colour differs.
QColor faceInk(ArtState state) { return state == ArtState::Disabled ? QColor(0x5F, 0x74, 0x88) : theme::kChromeText; }

void paintFaceBody(QPainter& p, const QRectF& r, ArtState state) {
  QColor body = theme::kChromeLight;
  if (state == ArtState::Pressed) body = theme::kAccent;
  if (state == ArtState::Disabled) body = theme::kChrome;
  QPainterPath path;
  path.addRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
  p.fillPath(path, body);
  // A disabled body has the same colour as the bars, so this outline is what keeps the button's
  // shape visible on them.
  if (state == ArtState::Disabled) {
    p.setPen(QPen(QColor(0x2A, 0x44, 0x5E), 1));
    p.drawPath(path);
  }
}

void paintIcon(QPainter& p, const QRectF& iconRect, const QString& icon, QColor ink) {
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // Rendered with at least two pixels per unit even on a plain screen: a 29 x 29 icon becomes a 58
  // x 58 pixmap that is drawn 29 units wide.
  const QPixmap pm = ArtRegistry::iconPixmap(icon, ink, iconRect.size().toSize(), std::max<qreal>(dpr, 2.0));
  p.drawPixmap(iconRect.topLeft(), pm);
}

void paintFace(QPainter& p, const QRectF& r, ArtState state, const QString& icon) {
  paintFaceBody(p, r, state);
  // The icon takes 55% of the shorter side, in whole units. An 88 x 52 face gives 52 * 0.55 =
  // 28.6, so 29, and its corner is rounded to (30, 12).
  const qreal side = std::round(std::min(r.width(), r.height()) * 0.55);
  paintIcon(p, QRectF(std::round(r.center().x() - side / 2), std::round(r.center().y() - side / 2), side, side), icon,
            faceInk(state));
}

void paintBody(QPainter& p, const QRectF& r, ArtState state) {
  QColor body = theme::kPage;
  QColor border = QColor(0x9F, 0xAE, 0xBD);
  if (state == ArtState::Pressed) {
    body = theme::kAccent;
    border = theme::kAccentDark;
  } else if (state == ArtState::Disabled) {
    body = theme::kButtonDisabled;
    border = theme::kLine;
  }
  QPainterPath path;
  // The inset of 1 keeps the border inside the rectangle, because a pen 2 wide reaches 1 to each
  // side of the path.
  path.addRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
  p.fillPath(path, body);
  p.setPen(QPen(border, 2));
  p.drawPath(path);
}

void paintStrip(QPainter& p, const QRectF& r, bool horizontal) {
  // The gradient runs across the bar's thin side: top to bottom for a horizontal bar, left to
  // right for an upright one.
  QLinearGradient g(r.topLeft(), horizontal ? r.bottomLeft() : r.topRight());
  g.setColorAt(0.0, theme::kLine);
  g.setColorAt(0.5, QColor(0xEE, 0xF2, 0xF6));
  g.setColorAt(1.0, theme::kLine);
  p.fillRect(r, g);
}

void paintDialog(QPainter& p, const QRectF& r) {
  p.fillRect(r, theme::kPage);
  p.fillRect(QRectF(r.left(), r.top(), r.width(), 22), theme::kChrome);
  p.fillRect(QRectF(r.left(), r.top() + 22, r.width(), 3), theme::kAccent);
  // The frame is drawn last so that it lies over the ends of the title band and the accent line.
  p.setPen(QPen(theme::kChrome, 2));
  p.drawRect(r.adjusted(1, 1, -1, -1));
}

QColor bodyInk(ArtState state) {
  if (state == ArtState::Pressed) return theme::kChromeText;
  if (state == ArtState::Disabled) return theme::kDisabledText;
  return theme::kText;
}

}  // namespace

void ArtRegistry::paintButton(QPainter& p, const QRect& rect, int bitmapNumber, const QString& label,
                              const QFont& font) {
  const Entry* e = find(bitmapNumber);
  // Returns before save(), so an unknown number leaves the painter untouched.
  if (e == nullptr) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect);
  const QString icon = QString::fromLatin1(e->icon);
  if (e->kind == Kind::Face) {
    if (label.isEmpty()) {
      paintFace(p, r, e->state, icon);
    } else {
      paintFaceBody(p, r, e->state);
      const QFontMetrics fm(font);
      // The icon gets the height left after the text line and 10 units of spacing, but at most
      // half the width. For 88 x 52 and a font 16 high that is min(26, 44) = 26: the icon spans 5
      // to 31 and the text 32 to 48.
      const qreal side = std::round(std::min<qreal>(r.height() - fm.height() - 10, r.width() * 0.5));
      paintIcon(p, QRectF(std::round(r.center().x() - side / 2), r.top() + 5, side, side), icon, faceInk(e->state));
      p.setFont(font);
      p.setPen(faceInk(e->state));
      const QRectF textRect(r.left() + 3, r.bottom() - fm.height() - 4, r.width() - 6, fm.height());
      p.drawText(textRect, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, static_cast<int>(textRect.width())));
    }
  } else {
    // The other kinds are rendered by pixmap() at the painter's own pixel ratio, so they stay
    // sharp on dense screens. The label is then drawn on top.
    p.drawPixmap(rect.topLeft(), pixmap(bitmapNumber, rect.size(), p.device() ? p.device()->devicePixelRatioF() : 1.0));
    if (!label.isEmpty()) {
      p.setFont(font);
      p.setPen(bodyInk(e->state));
      const QFontMetrics fm(font);
      const QRectF textRect = r.adjusted(6, 2, -6, -2);
      p.drawText(textRect, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, static_cast<int>(textRect.width())));
    }
  }
  // Gives the caller back its own pen, font and render hints.
  p.restore();
}

bool ArtRegistry::has(int bitmapNumber) { return find(bitmapNumber) != nullptr; }

QSize ArtRegistry::nominalSize(int bitmapNumber) {
  const Entry* e = find(bitmapNumber);
  // An unknown number gives an invalid QSize, so isValid() tells it from a real entry.
  return e ? QSize(e->width, e->height) : QSize();
}

QString ArtRegistry::iconName(int bitmapNumber) {
  const Entry* e = find(bitmapNumber);
  return e ? QString::fromLatin1(e->icon) : QString();
}

ArtState ArtRegistry::state(int bitmapNumber) {
  const Entry* e = find(bitmapNumber);
  // An unknown number also reports Normal; use has() to tell the two apart.
  return e ? e->state : ArtState::Normal;
}

QPixmap ArtRegistry::pixmap(int bitmapNumber, QSize size, qreal dpr) {
  const Entry* e = find(bitmapNumber);
  if (e == nullptr || size.isEmpty()) return {};
  // The buffer holds physical pixels, while the ratio set next lets the painter work in logical
  // units. 88 x 52 at a ratio of 2 makes 176 x 104 pixels, still painted as 88 x 52.
  QPixmap pm(size * dpr);
  pm.setDevicePixelRatio(dpr);
  // A new pixmap has undefined content, and the area outside the rounded corners is never painted
  // over.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(QPointF(0, 0), QSizeF(size));
  switch (e->kind) {
    case Kind::Face: paintFace(p, r, e->state, QString::fromLatin1(e->icon)); break;
    case Kind::Body: paintBody(p, r, e->state); break;
    // Only these two numbers are drawn as lying bars. A new horizontal strip must be added here as
    // well as to the table, or its gradient runs the wrong way.
    case Kind::Strip: paintStrip(p, r, e->number == 415 || e->number == 416); break;
    case Kind::Dialog: paintDialog(p, r); break;
  }
  return pm;
}

QPixmap ArtRegistry::iconPixmap(const QString& name, QColor color, QSize size, qreal dpr) {
  // Entries are never dropped, so the cache grows with each new combination of name, colour, size
  // and ratio.
  static QHash<QString, QPixmap> cache;
  // The key holds everything that affects the pixels, for example "ok|#ffffffff|29x29|2". A new
  // parameter that changes the drawing must join it, or callers would get a wrong cached icon.
  const QString key = QStringLiteral("%1|%2|%3x%4|%5")
                          .arg(name, color.name(QColor::HexArgb))
                          .arg(size.width())
                          .arg(size.height())
                          .arg(dpr);
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    // The braces end this painter before the image is converted to a pixmap.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(QStringLiteral(":/art/icons/%1.svg").arg(name));
    // Without a target rectangle the SVG fills the whole image, which has no pixel ratio yet and
    // so is addressed in physical pixels.
    svg.render(&p);
    // SourceIn keeps the coverage of what is already drawn and replaces its colour. The icon's
    // shape and soft edges remain, while the colours in the SVG have no effect.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
  }
  QPixmap pm = QPixmap::fromImage(img);
  // Set only after painting, since the drawing above counts in physical pixels.
  pm.setDevicePixelRatio(dpr);
  cache.insert(key, pm);
  return pm;
}

// Renders the SVG anew on each call, unlike iconPixmap(), so a caller that needs the picture
// repeatedly should keep it, as PageArt does.
QPixmap ArtRegistry::logoPixmap(QSize size, qreal dpr) {
  QPixmap pm(size * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer svg(QStringLiteral(":/art/logo.svg"));
  // The target is given in logical units because the pixmap already carries its ratio.
  svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  return pm;
}

}  // namespace torqwin::ui
