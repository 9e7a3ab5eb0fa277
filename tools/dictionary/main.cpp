// The dictionary ("tools/Dictionary/Dictionary.exe"): looks a term up in the shell's language
// files and shows every text that holds it in every installed language side by side.
//
// usage: Dictionary.exe [--home FOLDER] [--query TEXT] [--print TEXT]
//   --print prints the matches (text id, then the text of each language, tab-separated; the first
//   line names the languages) and ends with status 0 when there are any, 1 when there are none.
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

#include "core/lookup/dictionary.h"
#include "core/texts/res_api.h"
#include "ui/tools/lookup_window.h"
#include "ui/tools/tool_startup.h"

namespace {

using namespace torqwin;

constexpr size_t kMaxRows = 500;

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

// Line breaks of a text are shown as blanks in a table cell and a printed line.
std::string oneLine(std::string s) {
  for (auto& c : s) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return s;
}

std::string hexId(uint32_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", id);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const ui::ToolStartup startup = ui::startTool(argc, argv);
  core::Dictionary dictionary;
  dictionary.Load(startup.programFolder, startup.language);

  if (startup.print) {
    std::string header = "id";
    for (const auto& l : dictionary.Languages()) header += "\t" + l;
    std::printf("%s\n", header.c_str());
    const auto rows = dictionary.Search(*startup.print, kMaxRows);
    for (const auto& r : rows) {
      std::string line = hexId(r.id);
      for (const auto& t : r.texts) line += "\t" + oneLine(t);
      std::printf("%s\n", line.c_str());
    }
    return rows.empty() ? 1 : 0;
  }

  QApplication app(argc, argv);
  ui::LookupWindow::Texts texts;
  texts.title = text(0x10090006, "Dictionary");
  texts.prompt = text(0x1009004B, "Word:");
  texts.searchButton = text(0x10090042, "Search");
  texts.hint = text(0x1009004C, "Type a word in any language to see it in every installed language.");
  texts.nothing = text(0x1009004D, "No text matches.");
  texts.count = text(0x10090049, "Matches: %1");
  texts.truncated = text(0x1009004A, "The first %1 matches are shown.");
  QStringList columns;
  for (const auto& l : dictionary.Languages()) {
    const std::string title = core::CResAPI::GetLanguageTitle(l);
    columns << QString::fromStdString(title.empty() || title == "X" ? l : title + " (" + l + ")");
  }
  ui::LookupWindow window(texts, columns, [&dictionary](const QString& query) {
    ui::LookupWindow::Result result;
    for (const auto& r : dictionary.Search(query.toStdString(), kMaxRows, &result.truncated)) {
      QStringList cells;
      for (const auto& t : r.texts) cells << QString::fromStdString(oneLine(t));
      result.rows.push_back(cells);
    }
    return result;
  });
  window.show();
  if (!startup.query.empty()) window.searchLine()->setText(QString::fromStdString(startup.query));
  return app.exec();
}
