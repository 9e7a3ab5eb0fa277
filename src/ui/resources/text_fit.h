// Fitting a label into a box without clipping: word-wrapped to `width`, at most `maxLines`
// lines, the last line elided when the text needs more.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextLayout>

namespace torqwin::ui {

inline QString elideToLines(const QString& text, const QFont& font, int width, int maxLines) {
  if (maxLines < 1 || width <= 0) return {};
  const QFontMetrics fm(font);
  QTextLayout layout(text, font);
  QStringList lines;
  layout.beginLayout();
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == maxLines - 1) {
      lines << fm.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

// The height `text` takes drawn in `font`, with the fonts Qt falls back to for characters `font`
// lacks: lines of Japanese or Chinese are taller than the font's own line spacing.
inline int drawnHeight(const QString& text, const QFont& font) {
  return QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, text).height();
}

// elideToLines with as many lines (`maxLines` at most, one at least) as fit into `height` as drawn.
inline QString elideToBox(const QString& text, const QFont& font, int width, int height, int maxLines) {
  for (int lines = maxLines; lines > 1; --lines) {
    const QString fitted = elideToLines(text, font, width, lines);
    if (drawnHeight(fitted, font) <= height) return fitted;
  }
  return elideToLines(text, font, width, 1);
}

// How many lines of `font` fit into `height`.
inline int linesThatFit(const QFont& font, int height) {
  const QFontMetrics fm(font);
  return std::max(1, (height + fm.leading()) / std::max(1, fm.lineSpacing()));
}

}  // namespace torqwin::ui
