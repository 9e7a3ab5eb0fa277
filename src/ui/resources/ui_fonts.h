// The six process-wide fonts, made once at start-up from the settings' face name. A face this
// machine does not have falls back to DejaVu Sans, then Noto Sans, then the system's default.
// User-interface thread only.
#pragma once

#include <QFont>
#include <QString>

namespace torqwin::ui {

class UiFonts {
 public:
  // Creates the fonts; returns the family in use.
  static QString Init(const QString& faceName);
  // The family that would be used for `faceName`.
  static QString ResolveFamily(const QString& faceName);

  static QFont DefaultText();  // ordinary text of screens and the message box
  static QFont Bold20();       // diagnostic screens
  static QFont Bold40();
  static QFont Normal40();
  static QFont SecondBold40();
  static QFont Bold15();
  // Sized variants for chrome (bars, tiles) in the same family.
  static QFont Sized(int pixelSize, bool bold = false);
};

}  // namespace torqwin::ui
