/*
 * Keeps one family name in a file-local variable and builds the interface's fonts from it. init
 * picks an installed family, stores it and sets its Han substitute; each accessor then makes a new
 * QFont through make, so only fonts requested after init carry the chosen family.
 */
#include "ui/resources/ui_fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace torqwin::ui {
namespace {

// Empty until init runs; make uses the application font's family until then.
QString family;

QFont make(int pixelSize, bool bold) {
  QFont f(family.isEmpty() ? QApplication::font().family() : family);
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

}  // namespace

QString UiFonts::resolveFamily(const QString& faceName) {
  const QStringList families = QFontDatabase::families();
  for (const QString& candidate : {faceName, QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")}) {
    // An empty face name is skipped, so the search goes on with DejaVu Sans. Case is ignored, and
    // the candidate's own spelling is returned.
    if (!candidate.isEmpty() && families.contains(candidate, Qt::CaseInsensitive)) return candidate;
  }
  return QApplication::font().family();
}

QString UiFonts::init(const QString& faceName, int charset) {
  family = resolveFamily(faceName);
  const QString han = charset == 128   ? QStringLiteral("Noto Sans CJK JP")
                      : charset == 134 ? QStringLiteral("Noto Sans CJK SC")
                      : charset == 136 ? QStringLiteral("Noto Sans CJK TC")
                                       : QString();
  // A substitution is what Qt falls back to for the characters the family lacks.
  QFont::removeSubstitutions(family);
  // Charset 1 leaves han empty, so nothing is inserted after the removal above.
  if (!han.isEmpty() && QFontDatabase::families().contains(han, Qt::CaseInsensitive))
    QFont::insertSubstitution(family, han);
  return family;
}

// Heights of the start-up fonts are cell heights; these pixel sizes give the same visual size.
QFont UiFonts::defaultText() { return make(16, false); }
QFont UiFonts::bold20() { return make(18, true); }
QFont UiFonts::bold40() { return make(34, true); }
QFont UiFonts::normal40() { return make(34, false); }
QFont UiFonts::secondBold40() { return make(34, true); }
QFont UiFonts::bold15() { return make(13, true); }
QFont UiFonts::sized(int pixelSize, bool bold) { return make(pixelSize, bold); }

}  // namespace torqwin::ui
