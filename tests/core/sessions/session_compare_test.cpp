/*
 * Compares two diagnostic sessions by trouble codes, by vehicle and by live-data figures, and
 * checks the health report made from a single one. The comparisons get values built by hand. The
 * report test instead sends its events through the session text format and back, so it also
 * depends on encoding and parsing. No test here reads or writes a session file.
 */
#include "core/sessions/session_compare.h"

#include <gtest/gtest.h>

#include "core/common/request_codes.h"
#include "core/sessions/session_report.h"

namespace torqwin::core {
namespace {

// The text defaults to the same "desc" on both sides, so the cases differ in system, code and
// status alone.
SessionSystemCode c(std::string system, std::string code, std::string status, std::string text = "desc") {
  return {std::move(system), {std::move(code), std::move(text), std::move(status)}};
}

TEST(SessionCompare, EveryCodeGetsItsChange) {
  struct Case {
    const char* name;
    std::vector<SessionSystemCode> before;
    // Passed apart from the codes because a system that was read and had no code leaves no trace
    // in after. Without this list a cleared code and a system not read again would look the same.
    std::vector<std::string> systemsAfter;
    std::vector<SessionSystemCode> after;
    std::vector<CodeDiffRow> rows;
  };
  using C = CodeChange;
  // A row reads system, code, text, status before, status after, change. An empty status is not a
  // missing code: "new" and "status changed" both have "" before and "Pending" after, and differ
  // in whether the code was in the earlier list.
  const std::vector<Case> cases{
      {"cleared",
       {c("Engine", "P0100", "Current")},
       {"Engine"},
       {},
       {{"Engine", "P0100", "desc", "Current", "", C::Cleared}}},
      {"still present",
       {c("Engine", "P0100", "Stored")},
       {"Engine"},
       {c("Engine", "P0100", "Stored")},
       {{"Engine", "P0100", "desc", "Stored", "Stored", C::Present}}},
      {"new", {}, {"Engine"}, {c("Engine", "P0420", "Pending")}, {{"Engine", "P0420", "desc", "", "Pending", C::New}}},
      {"status changed",
       {c("Engine", "P0420", "")},
       {"Engine"},
       {c("Engine", "P0420", "Pending")},
       {{"Engine", "P0420", "desc", "", "Pending", C::StatusChanged}}},
      {"system not read again",
       {c("ABS", "C0035", "Current")},
       {"Engine"},
       {},
       {{"ABS", "C0035", "desc", "Current", "", C::NotReadAgain}}},
      {"same code in another system is new",
       {c("Engine", "U0100", "Stored")},
       {"Engine", "ABS"},
       {c("Engine", "U0100", "Stored"), c("ABS", "U0100", "Stored")},
       {{"Engine", "U0100", "desc", "Stored", "Stored", C::Present}, {"ABS", "U0100", "desc", "", "Stored", C::New}}},
      {"nothing before or after", {}, {}, {}, {}},
      {"before's order, then the new ones",
       {c("Engine", "P0300", "Stored"), c("Engine", "P0100", "Current")},
       {"Engine"},
       {c("Engine", "P0998", "Pending"), c("Engine", "P0100", "Stored")},
       {{"Engine", "P0300", "desc", "Stored", "", C::Cleared},
        {"Engine", "P0100", "desc", "Current", "Stored", C::StatusChanged},
        {"Engine", "P0998", "desc", "", "Pending", C::New}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The vectors are compared in order. In the last case P0998 comes first in the later reading
    // and still ends up last, behind both codes of the earlier one.
    EXPECT_EQ(CompareCodes(k.before, k.systemsAfter, k.after), k.rows);
  }
}

TEST(SessionCompare, SameVehicleByVinElseByMakeAndVehicle) {
  struct Case {
    const char* vinA;
    const char* vinB;
    const char* vehicleB;
    bool same;
  };
  // Two VINs decide alone, against the names in either direction: the first row matches despite
  // another name, the second differs despite the same one. As soon as one VIN is empty, make and
  // vehicle decide.
  for (const Case& k : std::initializer_list<Case>{{"WVWZZZAUZKW012345", "WVWZZZAUZKW012345", "Other name", true},
                                                   {"WVWZZZAUZKW012345", "WVWZZZAUZKW099999", "Demo Motors", false},
                                                   {"WVWZZZAUZKW012345", "", "Demo Motors", true},
                                                   {"", "", "Demo Motors", true},
                                                   {"", "", "Other name", false}}) {
    SessionSummary a, b;
    // The make is equal throughout, so the vehicle name decides the rows without two VINs.
    a.make = b.make = "DEMO";
    a.vehicle = "Demo Motors";
    b.vehicle = k.vehicleB;
    a.vin = k.vinA;
    b.vin = k.vinB;
    EXPECT_EQ(SameVehicle(a, b), k.same) << k.vinA << " / " << k.vinB << " / " << k.vehicleB;
  }
}

TEST(SessionCompare, LiveDataItemsInBothAreComparedWithTheirFigures) {
  CDSRecord before, after;
  ASSERT_TRUE(before.AddChannel("Engine speed", "rpm"));
  ASSERT_TRUE(before.AddChannel("Coolant", "degC"));
  ASSERT_TRUE(before.AddChannel("Fan", ""));
  // A frame has one value per channel in the order the channels were added. The "n/a" gives no
  // number and drops out of the engine speed, leaving three values with the mean 3000 / 3 = 1000.
  for (const char* rpm : {"800", "1200", "1000", "n/a"}) ASSERT_TRUE(before.AddFrame({rpm, "80", "ON"}));
  ASSERT_TRUE(after.AddChannel("Coolant", "degC"));
  ASSERT_TRUE(after.AddChannel("Engine speed", "rpm"));
  ASSERT_TRUE(after.AddChannel("Fan", ""));
  // The channels were added in another order here, so coolant comes first. Items must therefore be
  // paired by name; pairing by position would set engine speed against coolant.
  for (const char* rpm : {"750", "760"}) ASSERT_TRUE(after.AddFrame({"90.5", rpm, "OFF"}));
  const auto items = CompareLiveData(SeriesOfRecordings({before}), SeriesOfRecordings({after}));
  ASSERT_EQ(items.size(), 2u);  // the fan has no numbers
  // The result follows the order of the earlier recording, where engine speed was added first.
  EXPECT_EQ(items[0].name, "Engine speed");
  EXPECT_EQ(items[0].before, (std::vector<double>{800, 1200, 1000}));
  EXPECT_EQ(items[0].statsBefore.minimum, 800);
  EXPECT_EQ(items[0].statsBefore.maximum, 1200);
  EXPECT_EQ(items[0].statsBefore.mean, 1000);
  // (750 + 760) / 2 = 755.
  EXPECT_EQ(items[0].statsAfter.mean, 755);
  EXPECT_EQ(StatsText(items[1].statsAfter), "min 90.5  max 90.5  mean 90.5");
  // Statistics without values show a dash, not zeros that could be taken for measurements.
  EXPECT_EQ(StatsText(SeriesStats{}), "-");
}

// Builds the record through the parser, one line per event, so that what is derived from the
// events, such as the vehicle and its VIN, comes about as it does for a stored session.
SessionRecord recordOf(std::vector<SessionEvent> events) {
  std::string text;
  for (const SessionEvent& e : events) text += EncodeSessionEvent(e) + "\n";
  return ParseSessionRecord(text);
}

TEST(SessionReport, HealthReportGroupsCodesBySystemAndGivesEachTestItsOutcome) {
  SessionEvent start;
  start.kind = SessionEventKind::Start;
  start.fields = {{kSessionMake, "DEMO"}, {kSessionVehicle, "Demo Motors"}};
  SessionEvent engine = MakeSessionEvent(SessionEventKind::Codes, request::kTroubleCodes, "ECM", "Engine->Read codes");
  engine.codes = {{"P0100", "Air flow", "Current"}, {"P0300", "Misfire", ""}};
  // Read without any code. The report must still name the system, with "No trouble code".
  SessionEvent abs = MakeSessionEvent(SessionEventKind::Codes, request::kTroubleCodes, "ABS", "ABS");
  // The order matters: a result belongs to the press before it. "Injectors OK" goes to Start,
  // while "Pump on" has no result after it and is reported as Done with its own detail.
  const SessionRecord r =
      recordOf({start, engine, abs,
                MakeSessionEvent(SessionEventKind::Vin, request::kInformationTable, "WVWZZZAUZKW012345", "VIN"),
                MakeSessionEvent(SessionEventKind::Press, request::kSpecialFunction, "Start", "Injector test"),
                MakeSessionEvent(SessionEventKind::Result, request::kSpecialFunction, "Injectors OK"),
                MakeSessionEvent(SessionEventKind::Press, request::kActuatorTest, "Pump on", "Fuel pump"),
                MakeSessionEvent(SessionEventKind::End, request::kEndOfDiagnosis, kSessionEndNormal)});
  const ReportContent content = HealthReport(r, "Replaced the MAF sensor.", {});
  EXPECT_EQ(content.title, kHealthReportTitle);
  EXPECT_EQ(content.vehicle, std::optional<std::string>("DEMO Demo Motors  VIN WVWZZZAUZKW012345"));
  // Looks for a whole row anywhere in the report, so neither the order of the rows nor additional
  // ones are checked.
  const auto has = [&](std::vector<std::string> row) {
    return std::find(content.rows.begin(), content.rows.end(), row) != content.rows.end();
  };
  // The arrow in the event's trail becomes a slash in the report.
  EXPECT_TRUE(has({"Engine / Read codes", "P0100", "Current", "Air flow"}));
  EXPECT_TRUE(has({"", "P0300", "", "Misfire"}));  // the same system: named once
  EXPECT_TRUE(has({"ABS", "No trouble code", "", ""}));
  EXPECT_TRUE(has({"Tests and functions", "Start", "", "Injectors OK"}));
  EXPECT_TRUE(has({"", "Pump on", "Done", "Fuel pump"}));
  EXPECT_TRUE(has({"Notes", "Replaced the MAF sensor.", "", ""}));
  EXPECT_TRUE(has({"VIN", "WVWZZZAUZKW012345", "", ""}));
}

}  // namespace
}  // namespace torqwin::core
