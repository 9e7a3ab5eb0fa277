// The sessions page and the link check page in the technician's language: with a shipped language
// file loaded, their buttons, headers and messages, the timeline and report texts behind them and
// the link report's words are that language's, not the English fallbacks in the code.
#include <QApplication>
#include <QDBusConnection>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/sessions/session_report.h"
#include "core/support/support_texts.h"
#include "core/texts/res_api.h"
#include "ui/sessions/sessions_page.h"
#include "ui/support/dbus_link_bus.h"
#include "ui/support/link_check_page.h"

namespace fs = std::filesystem;

namespace torqwin::ui {
namespace {

const std::string kDemo = std::string(TORQWIN_DEMO_DIR) + "/";

// Written here, not read from the files: a file that is not loaded, or a label without its id,
// shows English and fails.
struct Expected {
  const char* code;
  const char* compare;        // the sessions page's Compare button
  const char* vehicleHeader;  // the list's first column
  const char* noSessions;     // the empty list's line
  const char* started;        // the timeline's first event
  const char* reportHeading;  // the health report's first column
  const char* checkButton;    // the link check page's button
  const char* linkWorks;      // the report's result line
  const char* resultColumn;   // the link check's results: first and last column headings
  const char* foundColumn;
};
const Expected kLanguages[] = {
    {"EN", "Compare", "Vehicle", "No diagnosis has been recorded yet.", "Diagnosis started", "Section",
     "Check the link", "Result: the link works.", "Result", "Found"},
    {"DE", "Vergleichen", "Fahrzeug", "Es wurde noch keine Diagnose aufgezeichnet.", "Diagnose gestartet", "Abschnitt",
     "Verbindung prüfen", "Ergebnis: Die Verbindung funktioniert.", "Ergebnis", "Gefunden"},
    {"RU", "Сравнить", "Автомобиль", "Диагностика ещё не записывалась.", "Диагностика начата", "Раздел",
     "Проверить связь", "Результат: связь работает.", "Результат", "Найдено"},
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.code; }

class NewPagesLanguageTest : public testing::TestWithParam<Expected> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("torqwin-fa-pages-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    core::CResAPI::SetLanguage(GetParam().code);
    core::CResAPI::SetAppPath(kDemo);
    ASSERT_TRUE(core::CResAPI::LoadStringResource());
    ASSERT_EQ(core::CResAPI::GetLanguage(), GetParam().code);
  }
  void TearDown() override {
    core::CResAPI::SetLanguage("EN");
    core::CResAPI::SetAppPath(folder_.string() + "/");  // no language file: the built-in table
    core::CResAPI::LoadStringResource();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_P(NewPagesLanguageTest, SessionsPageTimelineAndReportShowTheLanguage) {
  const Expected& e = GetParam();
  CSessionsPage page(nullptr, folder_.string(), nullptr);
  auto* compare = page.findChild<QPushButton*>(QStringLiteral("sessionCompare"));
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(compare->text().toStdString(), e.compare);
  EXPECT_EQ(page.sessionList()->headerItem()->text(0).toStdString(), e.vehicleHeader);
  auto* empty = page.findChild<QLabel*>(QStringLiteral("sessionsEmpty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text().toStdString(), e.noSessions);

  core::SessionRecord record;
  core::SessionEvent start;
  start.kind = core::SessionEventKind::Start;
  record.events.push_back(start);
  const auto timeline = core::SessionTimeline(record);
  ASSERT_FALSE(timeline.empty());
  EXPECT_EQ(timeline.front().what, e.started);
  const auto report = core::HealthReport(record, "", {});
  ASSERT_FALSE(report.headings.empty());
  EXPECT_EQ(report.headings.front(), e.reportHeading);
}

TEST_P(NewPagesLanguageTest, LinkCheckPageAndReportShowTheLanguage) {
  const Expected& e = GetParam();
  LinkCheckPage::Options options;
  options.bus = std::make_shared<DBusLinkBus>(QDBusConnection(QStringLiteral("torqwin-fa-no-bus")));
  LinkCheckPage page(options);
  EXPECT_EQ(page.checkButton()->text().toStdString(), e.checkButton);
  auto* results = page.findChild<QTreeWidget*>(QStringLiteral("linkCheckResults"));
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->headerItem()->text(0).toStdString(), e.resultColumn);
  EXPECT_EQ(results->headerItem()->text(2).toStdString(), e.foundColumn);
  EXPECT_EQ(core::support_text::Get(core::support_text::kWorks), e.linkWorks);
}

INSTANTIATE_TEST_SUITE_P(Languages, NewPagesLanguageTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Expected>& param) { return std::string(param.param.code); });

}  // namespace
}  // namespace torqwin::ui
