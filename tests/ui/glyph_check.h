// Characters a screen would draw as a missing-glyph box: not in the font nor in any font Qt falls
// back to (QFontMetrics::inFontUcs4 asks the whole fallback chain), or drawn exactly as a
// character that no installed font has (the private-use U+E000) is drawn. Blanks and control
// characters draw nothing and are not checked.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace torqwin::test {

inline QImage DrawnGlyph(char32_t c, const QFont& font) {
  const QFontMetrics metrics(font);
  QImage image(metrics.height() * 2, metrics.height() * 2, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&c, 1));
  return image;
}

inline bool GlyphDrawn(char32_t c, const QFont& font) {
  static std::map<std::pair<QString, char32_t>, bool> known;
  const auto key = std::make_pair(font.key(), c);
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const bool drawn = QFontMetrics(font).inFontUcs4(c) && DrawnGlyph(c, font) != DrawnGlyph(U'\uE000', font);
  known.emplace(key, drawn);
  return drawn;
}

// The characters of `text` that `font` cannot draw, each once, in the order they first occur.
inline std::vector<char32_t> MissingGlyphs(const QString& text, const QFont& font) {
  std::vector<char32_t> missing;
  for (const char32_t c : text.toUcs4()) {
    if (c < 0x20 || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format) continue;
    if (GlyphDrawn(c, font)) continue;
    bool listed = false;
    for (const char32_t m : missing) listed = listed || m == c;
    if (!listed) missing.push_back(c);
  }
  return missing;
}

// "U+E000 U+E001" for a failure message.
inline std::string CodePoints(const std::vector<char32_t>& chars) {
  std::string out;
  for (const char32_t c : chars)
    out += (out.empty() ? "" : " ") + QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar('0')).toUpper().toStdString();
  return out;
}

}  // namespace torqwin::test
