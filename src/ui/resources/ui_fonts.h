// The six process-wide fonts, made once at start-up from the settings' face name. A face this
// machine does not have falls back to DejaVu Sans, then Noto Sans, then the system's default.
// User-interface thread only.
#pragma once

#include <QFont>
#include <QString>

namespace torqwin::ui {

class UiFonts {
 public:
  // Creates the fonts; returns the family in use. The character set of the language (Japanese
  // 128, Chinese Simplified 134, Traditional 136) picks the font Han characters fall back to, so
  // that they take that language's forms; other character sets leave the fallback to the system.
  static QString init(const QString& faceName, int charset = 1);
  // The family that would be used for `faceName`.
  static QString resolveFamily(const QString& faceName);

  static QFont defaultText();  // ordinary text of screens and the message box
  static QFont bold20();       // diagnostic screens
  static QFont bold40();
  static QFont normal40();
  static QFont secondBold40();
  static QFont bold15();
  // Sized variants for chrome (bars, tiles) in the same family.
  static QFont sized(int pixelSize, bool bold = false);
};

}  // namespace torqwin::ui
