// What the sessions page shows and prints of a recorded diagnosis: its timeline, the health
// report for the customer and the before/after comparison, laid out as the report printer's
// content (core/reports), so they print and save as PDF with the workshop header like every
// other report. The graphs are drawn by the user interface and handed in as pictures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/reports/report_printer.h"
#include "core/sessions/session_compare.h"
#include "core/sessions/session_file.h"

namespace torqwin::core {

inline constexpr const char* kHealthReportTitle = "Health Report";
inline constexpr const char* kComparisonReportTitle = "Before and After";

// One line of the timeline: the local time, what happened, and its details.
struct TimelineRow {
  std::string time;  // "hh:mm:ss"
  std::string what;
  std::string detail;
};
std::vector<TimelineRow> SessionTimeline(const SessionRecord& record);

// "Engine->Read codes" as the reports show it: "Engine / Read codes".
std::string SystemText(std::string_view system);
// The vehicle as a report header names it: vehicle (or make), then "VIN <vin>" when known.
std::string SessionVehicleText(const SessionSummary& summary);

// A press and its outcome: the next message the program showed on that screen.
struct PerformedTest {
  std::string screen;
  std::string button;
  std::string outcome;
};
std::vector<PerformedTest> PerformedTests(const SessionRecord& record);

ReportContent HealthReport(const SessionRecord& record, std::string_view notes, std::vector<ReportPicture> graphs);

struct SessionComparison {
  std::vector<CodeDiffRow> codes;
  std::vector<LiveItemComparison> liveData;
};
// `before` is the older session.
SessionComparison CompareSessions(const SessionRecord& before, const SessionRecord& after);
ReportContent ComparisonReport(const SessionRecord& before, const SessionRecord& after,
                               const SessionComparison& comparison, std::vector<ReportPicture> graphs);
// "min 1.5  max 3  mean 2.25" with up to three decimals, independent of the locale.
std::string StatsText(const SeriesStats& stats);

}  // namespace torqwin::core
