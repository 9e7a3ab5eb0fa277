#include "ui/resources/ui_fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace torqwin::ui {
namespace {

QString family;

QFont make(int pixelSize, bool bold) {
  QFont f(family.isEmpty() ? QApplication::font().family() : family);
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

}  // namespace

QString UiFonts::ResolveFamily(const QString& faceName) {
  const QStringList families = QFontDatabase::families();
  for (const QString& candidate : {faceName, QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")}) {
    if (!candidate.isEmpty() && families.contains(candidate, Qt::CaseInsensitive)) return candidate;
  }
  return QApplication::font().family();
}

QString UiFonts::Init(const QString& faceName) {
  family = ResolveFamily(faceName);
  return family;
}

// Heights of the start-up fonts are cell heights; these pixel sizes give the same visual size.
QFont UiFonts::DefaultText() { return make(16, false); }
QFont UiFonts::Bold20() { return make(18, true); }
QFont UiFonts::Bold40() { return make(34, true); }
QFont UiFonts::Normal40() { return make(34, false); }
QFont UiFonts::SecondBold40() { return make(34, true); }
QFont UiFonts::Bold15() { return make(13, true); }
QFont UiFonts::Sized(int pixelSize, bool bold) { return make(pixelSize, bold); }

}  // namespace torqwin::ui
