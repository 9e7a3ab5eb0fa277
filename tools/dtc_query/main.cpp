// The trouble-code lookup ("tools/DataTroubleCode/DTCQuery.exe"): finds a trouble code typed as
// "P0101", "p0101" or "0101", or words of its description, in the trouble-code tables of every
// installed make and language, and lists make, language, code and description.
//
// usage: DTCQuery.exe [--home FOLDER] [--query TEXT] [--print TEXT]
//   --print prints the matches (make, language, code, description, tab-separated) and ends with
//   status 0 when there are any, 1 when there are none.
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

#include "core/lookup/trouble_code_lookup.h"
#include "core/texts/res_api.h"
#include "ui/tools/lookup_window.h"
#include "ui/tools/tool_startup.h"

namespace {

using namespace torqwin;

constexpr size_t kMaxRows = 1000;

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

}  // namespace

int main(int argc, char** argv) {
  const ui::ToolStartup startup = ui::startTool(argc, argv);
  core::TroubleCodeIndex index;
  core::TroubleCodeIndex::Options options;
  options.programFolder = startup.programFolder;
  index.Load(options);

  if (startup.print) {
    const auto rows = index.Search(*startup.print, kMaxRows);
    for (const auto& r : rows) {
      std::printf("%s\t%s\t%s\t%s\n", r.makeName.c_str(), r.language.c_str(), r.code.c_str(), r.description.c_str());
    }
    return rows.empty() ? 1 : 0;
  }

  QApplication app(argc, argv);
  ui::LookupWindow::Texts texts;
  texts.title = text(0x10090003, "DTC query");
  texts.prompt = text(0x10090041, "Trouble code or word:");
  texts.searchButton = text(0x10090042, "Search");
  texts.hint = text(0x10090047, "Type a trouble code (P0101, 0101) or a word of its description.");
  texts.nothing = text(0x10090048, "No trouble code matches.");
  texts.count = text(0x10090049, "Matches: %1");
  texts.truncated = text(0x1009004A, "The first %1 matches are shown.");
  const QStringList columns = {text(0x10090043, "Make"), text(0x10090044, "Language"), text(0x10090045, "Trouble code"),
                               text(0x10090046, "Description")};
  ui::LookupWindow window(texts, columns, [&index](const QString& query) {
    ui::LookupWindow::Result result;
    for (const auto& r : index.Search(query.toStdString(), kMaxRows, &result.truncated)) {
      result.rows.push_back({QString::fromStdString(r.makeName), QString::fromStdString(r.language),
                             QString::fromStdString(r.code), QString::fromStdString(r.description)});
    }
    return result;
  });
  window.show();
  if (!startup.query.empty()) window.searchLine()->setText(QString::fromStdString(startup.query));
  return app.exec();
}
