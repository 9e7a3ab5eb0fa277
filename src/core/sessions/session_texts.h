// The texts of the sessions page, its timeline, the before/after and health-report dialogs and
// their PDF reports: looked up by id in the current language (core::TextOr), with the English
// text as the fallback. "%1" is filled by SessionText(text, argument).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/texts/res_api.h"

namespace torqwin::core::session_text {

// Pairs a text id with its English wording, so that a caller names a constant and SessionText
// fetches the words for the current language. The constants hold no translated text: the lookup
// happens at each call, so callers should ask again rather than keep a result across a language
// change. Constants whose wording contains "%1" belong with the two-argument SessionText; the
// one-argument form returns the marker as it stands. The initialisers go by position, id first and
// English second.
struct Text {
  uint32_t id;
  const char* english;
};

// Sessions page: list and timeline.
inline constexpr Text kVehicle{0x100C0001, "Vehicle"};
inline constexpr Text kVin{0x100C0002, "VIN"};
inline constexpr Text kStart{0x100C0003, "Start"};
inline constexpr Text kDuration{0x100C0004, "Duration"};
inline constexpr Text kCodes{0x100C0005, "Codes"};
inline constexpr Text kNoSessions{0x100C0006, "No diagnosis has been recorded yet."};
inline constexpr Text kOpen{0x100C0007, "Open"};
inline constexpr Text kHealthReport{0x100C0008, "Health report"};
inline constexpr Text kCompare{0x100C0009, "Compare"};
inline constexpr Text kDelete{0x100C000A, "Delete"};
inline constexpr Text kTime{0x100C000B, "Time"};
inline constexpr Text kEvent{0x100C000C, "Event"};
inline constexpr Text kDetails{0x100C000D, "Details"};
inline constexpr Text kBackToList{0x100C000E, "Back to list"};
inline constexpr Text kUnreadable{0x100C000F, "The session could not be read."};
// The marker may stand anywhere in the pattern, here before the question mark, so a translation
// can place the argument where its grammar needs it.
inline constexpr Text kDeleteAsk{0x100C0010, "Delete the session %1?"};
inline constexpr Text kDeleteFailed{0x100C0011, "The session could not be deleted: %1"};
inline constexpr Text kNoEarlier{0x100C0012, "There is no earlier session of this vehicle to compare with."};
inline constexpr Text kNotSameVehicle{0x100C0013,
                                      "These two sessions are not of the same vehicle: compare two sessions with the "
                                      "same VIN (or the same make and vehicle when no VIN was read)."};
inline constexpr Text kBothUnreadable{0x100C0014, "The sessions could not be read."};

// Dialogs.
inline constexpr Text kCodeCount{0x100C0020, "%1 trouble codes"};
inline constexpr Text kNotesLabel{0x100C0021, "Notes for the customer (printed at the end of the report):"};
inline constexpr Text kPrint{0x100C0022, "Print"};
inline constexpr Text kBeforeAndAfter{0x100C0023, "Before and after"};
inline constexpr Text kSystem{0x100C0024, "System"};
inline constexpr Text kCode{0x100C0025, "Code"};
inline constexpr Text kBefore{0x100C0026, "Before"};
inline constexpr Text kAfter{0x100C0027, "After"};
inline constexpr Text kChange{0x100C0028, "Change"};
inline constexpr Text kDescription{0x100C0029, "Description"};
// Stands in for an empty status in the comparison report, where the code was there but came
// without a status.
inline constexpr Text kPresent{0x100C002A, "Present"};
inline constexpr Text kNoCommonLiveData{0x100C002B, "No live-data item was recorded in both sessions."};
inline constexpr Text kClose{0x100C002C, "Close"};
inline constexpr Text kBeforeAt{0x100C002D, "Before: %1"};
inline constexpr Text kAfterAt{0x100C002E, "After: %1"};
// Shared with the rest of the shell.
inline constexpr Text kSavePdf{0x100900A0, "Save PDF"};
inline constexpr Text kCancel{0x10000001, "Cancel"};

// Timeline.
inline constexpr Text kEndNormal{0x100C0040, "Finished normally"};
inline constexpr Text kEndAbort{0x100C0041, "Ended by the user"};
inline constexpr Text kEndDied{0x100C0042, "The diagnostic program ended unexpectedly"};
// The fallback of the end texts: a session whose end reason is empty or unknown gets this one.
inline constexpr Text kEndNone{0x100C0043, "Record ends without an end (the shell was closed or stopped)"};
// Serves both as a label in the reports and as the name of a system that has none, so a change of
// wording shows in both places.
inline constexpr Text kTroubleCodes{0x100C0044, "Trouble codes"};
inline constexpr Text kStarted{0x100C0045, "Diagnosis started"};
inline constexpr Text kScreen{0x100C0046, "Screen: %1"};
// The brackets are part of the text, because the timeline appends it to the trail or shows it
// alone.
inline constexpr Text kRequest{0x100C0047, "(request %1)"};
inline constexpr Text kCodesRead{0x100C0048, "Trouble codes: %1"};
// Says that a system was read and reported nothing; kNoCodesRead is for a session in which no
// system was read.
inline constexpr Text kNoCode{0x100C0049, "No trouble code"};
inline constexpr Text kVinRead{0x100C004A, "VIN read"};
inline constexpr Text kLiveDataRecorded{0x100C004B, "Live data recorded"};
inline constexpr Text kCsvWritten{0x100C004C, "CSV log written"};
inline constexpr Text kSnapshot{0x100C004D, "Snapshot"};
inline constexpr Text kPressed{0x100C004E, "Pressed: %1"};
inline constexpr Text kResult{0x100C004F, "Result"};
// The argument is the answer given; the message itself goes into the details of the row.
inline constexpr Text kAnswered{0x100C0050, "Message answered: %1"};
inline constexpr Text kEnded{0x100C0051, "Diagnosis ended"};
// Labels the row the timeline adds itself when a session has no end reason; kEnded belongs to a
// recorded End event.
inline constexpr Text kRecordEndsHere{0x100C0052, "Record ends here"};

// Reports.
inline constexpr Text kSection{0x100C0060, "Section"};
inline constexpr Text kItem{0x100C0061, "Item"};
inline constexpr Text kStatus{0x100C0062, "Status"};
inline constexpr Text kNotRead{0x100C0063, "Not read"};
inline constexpr Text kDate{0x100C0064, "Date"};
// Filled with a finished duration text, so 65 minutes read "Duration 1 h 05 min".
inline constexpr Text kDurationOf{0x100C0065, "Duration %1"};
inline constexpr Text kSoftware{0x100C0066, "Software"};
inline constexpr Text kDiagnosis{0x100C0067, "Diagnosis"};
inline constexpr Text kNoCodesRead{0x100C0068, "No trouble codes were read"};
inline constexpr Text kTests{0x100C0069, "Tests and functions"};
// The status of a press for which no result was recorded; it does not say that the function
// succeeded.
inline constexpr Text kDone{0x100C006A, "Done"};
inline constexpr Text kRecordings{0x100C006B, "Recordings"};
inline constexpr Text kNotes{0x100C006C, "Notes"};
inline constexpr Text kSessions{0x100C006D, "Sessions"};
// Shown when the comparison has no code rows at all.
inline constexpr Text kNoCodeEither{0x100C006E, "No trouble code in either session"};
inline constexpr Text kLiveData{0x100C006F, "Live data"};

// Before/after changes.
inline constexpr Text kCleared{0x100C0070, "Cleared"};
inline constexpr Text kStillPresent{0x100C0071, "Still present"};
inline constexpr Text kNew{0x100C0072, "New"};
inline constexpr Text kStatusChanged{0x100C0073, "Status changed"};
// Differs from kCleared, though the report prints "-" in the after column for both: the change
// column is what tells the two apart.
inline constexpr Text kNotReadAgain{0x100C0074, "Not read again"};

// Report titles and the launch screen's button.
inline constexpr Text kHealthReportTitle{0x100C0080, "Health Report"};
inline constexpr Text kComparisonReportTitle{0x100C0081, "Before and After"};
inline constexpr Text kHealthReportTip{0x100C0082, "The report of the diagnosis just made, for the customer"};

// Returns a string of its own, which the caller may change.
inline std::string SessionText(const Text& text) { return TextOr(text.id, text.english); }

// The text with "%1" replaced by the argument.
inline std::string SessionText(const Text& text, std::string_view argument) {
  // Looks the pattern up first and fills it afterwards, so the marker is searched in the
  // translated wording: kCodesRead with "3" gives "Trouble codes: 3" in English.
  std::string pattern = SessionText(text);
  const size_t at = pattern.find("%1");
  // Replaces the first marker and does not search again, so a "%1" inside the argument stays as
  // typed. A pattern without a marker comes back unchanged and the argument is dropped.
  if (at != std::string::npos) pattern.replace(at, 2, argument);
  return pattern;
}

}  // namespace torqwin::core::session_text
