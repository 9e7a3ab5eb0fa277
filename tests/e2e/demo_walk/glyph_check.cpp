// The glyph check of the language walk: every character of the given texts must be drawn by the
// shell's fonts (the face of "COMMON\FONT" / "FACENAME" and Qt's font fallback), not as a
// missing-glyph box. Texts: every line of each text file (UTF-8), and with --language-file every
// text of a language file "SysString\STRRES.<code>". Prints what it checked and each text with a
// missing character; status 1 when one is missing, 2 on bad arguments or unreadable files.
//   glyph_check [--face NAME] [--language-file FILE]... [TEXT FILE]...
#include "ui/glyph_check.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <set>

#include "core/texts/language_file.h"
#include "platform/paths.h"
#include "ui/resources/ui_fonts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments();
  args.removeFirst();
  QString face = QStringLiteral("Arial");
  std::vector<std::pair<std::string, QString>> texts;  // (where, text)
  for (int i = 0; i < args.size(); ++i) {
    if ((args[i] == "--face" || args[i] == "--language-file") && i + 1 >= args.size()) {
      std::fprintf(stderr, "glyph_check: %s needs a value\n", qPrintable(args[i]));
      return 2;
    }
    if (args[i] == "--face") {
      face = args[++i];
    } else if (args[i] == "--language-file") {
      const std::string path = args[++i].toStdString();
      std::string bytes;
      if (!torqwin::platform::ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "glyph_check: %s is not readable\n", path.c_str());
        return 2;
      }
      const auto items =
          torqwin::core::ParseLanguageFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      for (const auto& item : items) {
        char where[32];
        std::snprintf(where, sizeof where, "0x%08X", item.id);
        texts.emplace_back(where, QString::fromStdString(item.text));
      }
    } else {
      QFile file(args[i]);
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "glyph_check: %s is not readable\n", qPrintable(args[i]));
        return 2;
      }
      int line = 0;
      for (const QByteArray& bytes : file.readAll().split('\n'))
        texts.emplace_back(args[i].toStdString() + ":" + std::to_string(++line), QString::fromUtf8(bytes));
    }
  }
  const QString family = torqwin::ui::UiFonts::init(face);
  const QFont font = torqwin::ui::UiFonts::defaultText();
  int faults = 0;
  std::set<char32_t> characters;
  for (const auto& [where, text] : texts) {
    for (const char32_t c : text.toUcs4()) characters.insert(c);
    const auto missing = torqwin::test::MissingGlyphs(text, font);
    if (missing.empty()) continue;
    ++faults;
    std::printf("glyph_check: %s \"%s\" lacks %s\n", where.c_str(), text.toUtf8().constData(),
                torqwin::test::CodePoints(missing).c_str());
  }
  std::printf("glyph_check: %zu texts, %zu distinct characters in %s and its fallbacks: %s\n", texts.size(),
              characters.size(), qPrintable(family), faults == 0 ? "every character drawn" : "characters missing");
  return faults == 0 ? 0 : 1;
}
