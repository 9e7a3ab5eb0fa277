/*
 * Turns a session record into rows of text: a timeline for display, and two report contents with
 * headings, rows and pictures. HealthReport describes one session and takes its test rows from
 * PerformedTests; ComparisonReport lays out the result that CompareSessions made from two records,
 * so that call comes first. Wording comes from session_text, and the small helpers shorten paths,
 * numbers, end reasons and menu trails alike for all of them. Nothing is kept between calls.
 */
#include "core/sessions/session_report.h"

#include <algorithm>

#include "core/common/number_text.h"
#include "core/sessions/session_texts.h"

namespace torqwin::core {
namespace {

// Cuts at the last separator of either kind, so "logs/a\b.csv" gives "b.csv"; a path without a
// separator comes back whole.
std::string FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Formats with three decimals, then strips zeros from the right and a point left bare: 2.25 goes
// "2.250" to "2.25", and 3 goes "3.000" to "3." to "3". The test for a point keeps the zeros of a
// whole number. A tiny negative such as -0.0001 ends up as "-0" and is shown as "0".
std::string Short(double v) {
  std::string text = FormatFixed(v, 3);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

// An empty or unknown reason falls through to the text for a record that stops without an end.
std::string EndText(const std::string& reason) {
  if (reason == kSessionEndNormal) return session_text::SessionText(session_text::kEndNormal);
  if (reason == kSessionEndAbort) return session_text::SessionText(session_text::kEndAbort);
  if (reason == kSessionEndDied) return session_text::SessionText(session_text::kEndDied);
  return session_text::SessionText(session_text::kEndNone);
}

}  // namespace

// Copies character by character and replaces each "->" pair, stepping over its second character; a
// single "-" stays as it is. An empty system becomes the general "Trouble codes" text, so a group
// of codes is not left without a name.
std::string SystemText(std::string_view system) {
  std::string out;
  for (size_t i = 0; i < system.size(); ++i) {
    if (system.substr(i, 2) == "->") {
      out += " / ";
      ++i;
    } else {
      out += system[i];
    }
  }
  return out.empty() ? session_text::SessionText(session_text::kTroubleCodes) : out;
}

// Puts the make in front unless the vehicle text already contains it: make "Abc" with vehicle
// "200" gives "Abc 200", while vehicle "Abc 200" is left alone. The comparison is case-sensitive.
// With neither vehicle, make nor VIN the result is empty.
std::string SessionVehicleText(const SessionSummary& s) {
  std::string text = !s.vehicle.empty() ? s.vehicle : s.make;
  if (!s.make.empty() && !s.vehicle.empty() && s.vehicle.find(s.make) == std::string::npos)
    text = s.make + " " + s.vehicle;
  if (!s.vin.empty()) text += (text.empty() ? "" : "  ") + std::string("VIN ") + s.vin;
  return text;
}

// Makes one row per event in recorded order, leaving out events of kind None, and may add a
// closing row for a record without an end.
std::vector<TimelineRow> SessionTimeline(const SessionRecord& record) {
  std::vector<TimelineRow> rows;
  for (const SessionEvent& e : record.events) {
    TimelineRow row;
    // The text is "YYYY-MM-DD hh:mm:ss"; the date and the space take 11 characters, so what
    // remains is "hh:mm:ss".
    row.time = SessionTimeText(e.timeMs).substr(11);
    switch (e.kind) {
      case SessionEventKind::Start: {
        row.what = session_text::SessionText(session_text::kStarted);
        for (const auto& [key, value] : e.fields) {
          // Fields without a value are left out, so the commas stand between filled ones.
          if (value.empty()) continue;
          row.detail += (row.detail.empty() ? "" : ", ") + key + " " + value;
        }
        break;
      }
      case SessionEventKind::Screen:
        row.what = session_text::SessionText(session_text::kScreen, e.text);
        // Trail "Engine->Live Data" with request 20 reads "Engine / Live Data  (request 20)" in
        // English.
        row.detail =
            SystemText(e.detail) + "  " + session_text::SessionText(session_text::kRequest, std::to_string(e.request));
        // Replaces the line above when there is no trail, because SystemText would otherwise name
        // the screen "Trouble codes".
        if (e.detail.empty()) row.detail = session_text::SessionText(session_text::kRequest, std::to_string(e.request));
        break;
      case SessionEventKind::Codes:
        row.what = session_text::SessionText(session_text::kCodesRead, std::to_string(e.codes.size()));
        for (const SessionCode& c : e.codes) row.detail += (row.detail.empty() ? "" : ", ") + c.code;
        if (e.codes.empty()) row.detail = session_text::SessionText(session_text::kNoCode);
        break;
      case SessionEventKind::Vin:
        row.what = session_text::SessionText(session_text::kVinRead);
        row.detail = e.text;
        break;
      case SessionEventKind::Recording:
        row.what = session_text::SessionText(session_text::kLiveDataRecorded);
        row.detail = FileNameOf(e.text);
        break;
      case SessionEventKind::CsvLog:
        row.what = session_text::SessionText(session_text::kCsvWritten);
        row.detail = FileNameOf(e.text);
        break;
      case SessionEventKind::Snapshot:
        row.what = session_text::SessionText(session_text::kSnapshot);
        row.detail = FileNameOf(e.text);
        break;
      case SessionEventKind::Press:
        row.what = session_text::SessionText(session_text::kPressed, e.text);
        row.detail = e.detail;
        break;
      case SessionEventKind::Result:
        row.what = session_text::SessionText(session_text::kResult);
        row.detail = e.text;
        break;
      case SessionEventKind::Message:
        row.what = session_text::SessionText(session_text::kAnswered, e.detail);
        row.detail = e.text;
        break;
      case SessionEventKind::End:
        row.what = session_text::SessionText(session_text::kEnded);
        row.detail = EndText(e.text);
        break;
      case SessionEventKind::None: continue;
    }
    rows.push_back(std::move(row));
  }
  // The added row has no time, as no event stands behind it. A record with no rows stays empty, so
  // the timeline never consists of this row alone.
  if (record.summary.endReason.empty() && !rows.empty())
    rows.push_back({"", session_text::SessionText(session_text::kRecordEndsHere), EndText({})});
  return rows;
}

// Pairs each press with the first Result that follows it, before another press. For press A, press
// B, result R1, result R2: A keeps an empty outcome, B gets R1, and R2 is ignored.
std::vector<PerformedTest> PerformedTests(const SessionRecord& record) {
  std::vector<PerformedTest> tests;
  int open = -1;  // the press whose result is still to come
  for (const SessionEvent& e : record.events) {
    if (e.kind == SessionEventKind::Press) {
      tests.push_back({e.detail, e.text, {}});
      // An index rather than a pointer, since a later push_back may move the elements.
      open = static_cast<int>(tests.size()) - 1;
    } else if (e.kind == SessionEventKind::Result && open >= 0) {
      tests[static_cast<size_t>(open)].outcome = e.text;
      open = -1;
    }
  }
  return tests;
}

// Builds rows of four cells to match the headings, in a fixed order: vehicle, VIN, date, software,
// end of the diagnosis, codes by system, tests, recordings and last the notes. An empty first cell
// means the row belongs to the section named above it.
ReportContent HealthReport(const SessionRecord& record, std::string_view notes, std::vector<ReportPicture> graphs) {
  const SessionSummary& s = record.summary;
  ReportContent content;
  content.title = session_text::SessionText(session_text::kHealthReportTitle);
  content.vehicle = SessionVehicleText(s);
  content.menuPath = std::string();
  content.headings = {session_text::SessionText(session_text::kSection), session_text::SessionText(session_text::kItem),
                      session_text::SessionText(session_text::kStatus),
                      session_text::SessionText(session_text::kDetails)};
  auto& rows = content.rows;
  rows.push_back(
      {session_text::SessionText(session_text::kVehicle), !s.vehicle.empty() ? s.vehicle : s.make, "", s.make});
  rows.push_back({session_text::SessionText(session_text::kVin),
                  s.vin.empty() ? session_text::SessionText(session_text::kNotRead) : s.vin, "", ""});
  rows.push_back({session_text::SessionText(session_text::kDate), SessionTimeText(s.startMs), "",
                  session_text::SessionText(session_text::kDurationOf, SessionDurationText(s.DurationMs()))});
  if (!s.software.empty() || !s.vciSerial.empty())
    rows.push_back({session_text::SessionText(session_text::kSoftware), s.software, "",
                    s.vciSerial.empty() ? "" : "VCI " + s.vciSerial});
  rows.push_back({session_text::SessionText(session_text::kDiagnosis), EndText(s.endReason), "", ""});
  // No system read at all is a different statement from a system read without codes, which gets
  // its own "No trouble code" row below.
  if (record.systemsRead.empty())
    rows.push_back({session_text::SessionText(session_text::kTroubleCodes),
                    session_text::SessionText(session_text::kNoCodesRead), "", ""});
  for (const std::string& system : record.systemsRead) {
    bool any = false;
    for (const SessionSystemCode& c : record.codes) {
      if (c.system != system) continue;
      // The system name is printed on its first code row and left blank on the next ones. A code
      // whose system is not in systemsRead gets no row.
      rows.push_back({any ? "" : SystemText(system), c.code.code, c.code.status, c.code.description});
      any = true;
    }
    if (!any) rows.push_back({SystemText(system), session_text::SessionText(session_text::kNoCode), "", ""});
  }
  const std::vector<PerformedTest> tests = PerformedTests(record);
  for (size_t i = 0; i < tests.size(); ++i) {
    // A press without a result shows "Done" with its screen in the details; one with a result
    // leaves the status empty and shows the result there.
    rows.push_back({i == 0 ? session_text::SessionText(session_text::kTests) : "", tests[i].button,
                    tests[i].outcome.empty() ? session_text::SessionText(session_text::kDone) : "",
                    tests[i].outcome.empty() ? tests[i].screen : tests[i].outcome});
  }
  for (size_t i = 0; i < record.recordings.size(); ++i)
    rows.push_back(
        {i == 0 ? session_text::SessionText(session_text::kRecordings) : "", FileNameOf(record.recordings[i]), "", ""});
  rows.push_back({session_text::SessionText(session_text::kNotes), std::string(notes), "", ""});
  content.pictures = std::move(graphs);
  return content;
}

// Compares codes and live data separately. The later session also passes the systems it read,
// because its code list alone cannot tell a system that was read and had no codes from one that
// was not read.
SessionComparison CompareSessions(const SessionRecord& before, const SessionRecord& after) {
  SessionComparison c;
  c.codes = CompareCodes(before.codes, after.systemsRead, after.codes);
  c.liveData = CompareLiveData(SeriesOfRecordings(LoadSessionRecordings(before)),
                               SeriesOfRecordings(LoadSessionRecordings(after)));
  return c;
}

std::string StatsText(const SeriesStats& s) {
  // Without samples there is no minimum, maximum or mean to show.
  if (s.count == 0) return "-";
  return "min " + Short(s.minimum) + "  max " + Short(s.maximum) + "  mean " + Short(s.mean);
}

// Builds rows of five cells: the two start times, then the code differences, then the live-data
// statistics with the change cell left empty. It lays out the comparison it is given and computes
// none itself, so `comparison` has to belong to the same two records.
ReportContent ComparisonReport(const SessionRecord& before, const SessionRecord& after,
                               const SessionComparison& comparison, std::vector<ReportPicture> graphs) {
  ReportContent content;
  content.title = session_text::SessionText(session_text::kComparisonReportTitle);
  // The later session names the vehicle, unless it has no VIN; then the earlier one does, as it
  // may have read it.
  content.vehicle = SessionVehicleText(after.summary.vin.empty() ? before.summary : after.summary);
  content.menuPath = std::string();
  content.headings = {session_text::SessionText(session_text::kSystem), session_text::SessionText(session_text::kCode),
                      session_text::SessionText(session_text::kBefore), session_text::SessionText(session_text::kAfter),
                      session_text::SessionText(session_text::kChange)};
  auto& rows = content.rows;
  rows.push_back({session_text::SessionText(session_text::kSessions), "", SessionTimeText(before.summary.startMs),
                  SessionTimeText(after.summary.startMs), ""});
  if (comparison.codes.empty())
    rows.push_back({session_text::SessionText(session_text::kTroubleCodes),
                    session_text::SessionText(session_text::kNoCodeEither), "", "", ""});
  std::string last;
  for (const CodeDiffRow& r : comparison.codes) {
    const std::string system = SystemText(r.system);
    // The name is blank while the system stays the same as in the row before, so rows of one
    // system need to be adjacent to show it once. A code that is new, or is cleared or not read
    // again, gets "-" on the side where it is missing; elsewhere an empty status reads "Present",
    // so the reader can tell a code without a status from no code.
    rows.push_back({system == last ? "" : system, r.code + (r.description.empty() ? "" : "\n" + r.description),
                    r.statusBefore.empty() && r.change == CodeChange::New
                        ? "-"
                        : (r.statusBefore.empty() ? session_text::SessionText(session_text::kPresent) : r.statusBefore),
                    r.change == CodeChange::Cleared || r.change == CodeChange::NotReadAgain
                        ? "-"
                        : (r.statusAfter.empty() ? session_text::SessionText(session_text::kPresent) : r.statusAfter),
                    CodeChangeText(r.change)});
    last = system;
  }
  for (size_t i = 0; i < comparison.liveData.size(); ++i) {
    const LiveItemComparison& item = comparison.liveData[i];
    // The unit follows the name in brackets, as in "Speed (rpm)"; without a unit the brackets are
    // dropped too.
    rows.push_back({i == 0 ? session_text::SessionText(session_text::kLiveData) : "",
                    item.name + (item.unit.empty() ? "" : " (" + item.unit + ")"), StatsText(item.statsBefore),
                    StatsText(item.statsAfter), ""});
  }
  content.pictures = std::move(graphs);
  return content;
}

}  // namespace torqwin::core
