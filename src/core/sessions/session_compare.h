// Before and after: two sessions of the same vehicle compared. The trouble codes of every
// system, as each session knew them at its end, become one row each: cleared (read before, not
// after), still present, new, or present with another status; a code of a system the second
// session did not read again is "not read again" rather than cleared. The live-data items
// recorded in both sessions are put side by side with their minimum, maximum and mean.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/recordings/recording_file.h"
#include "core/sessions/session_file.h"

namespace torqwin::core {

enum class CodeChange { Cleared, Present, New, StatusChanged, NotReadAgain };
std::string CodeChangeText(CodeChange change);  // "Cleared", "Still present", ...

struct CodeDiffRow {
  std::string system;
  std::string code;
  std::string description;
  std::string statusBefore;  // empty for a new code
  std::string statusAfter;   // empty for a cleared code
  CodeChange change = CodeChange::Present;
  bool operator==(const CodeDiffRow&) const = default;
};

// Rows in the order of `before`'s codes, then the new codes in `after`'s order.
std::vector<CodeDiffRow> CompareCodes(const std::vector<SessionSystemCode>& before,
                                      const std::vector<std::string>& systemsReadAfter,
                                      const std::vector<SessionSystemCode>& after);

// Same VIN when both sessions read one; otherwise the same make and vehicle.
bool SameVehicle(const SessionSummary& a, const SessionSummary& b);

struct SeriesStats {
  double minimum = 0, maximum = 0, mean = 0;
  int count = 0;  // values that were numbers
};
SeriesStats StatsOf(const std::vector<double>& values);

struct LiveItemComparison {
  std::string name;
  std::string unit;
  std::vector<double> before;  // the item's numeric values, frame after frame, every recording
  std::vector<double> after;
  SeriesStats statsBefore, statsAfter;
};

// The numeric values of every channel of the recordings, by (name, unit), in channel order of
// the first recording that has it. A value that is not a number is left out.
struct LiveSeries {
  std::string name, unit;
  std::vector<double> values;
};
std::vector<LiveSeries> SeriesOfRecordings(const std::vector<CDSRecord>& recordings);

// The items of `before` that `after` has too (same name and unit) and that have numbers in both.
std::vector<LiveItemComparison> CompareLiveData(const std::vector<LiveSeries>& before,
                                                const std::vector<LiveSeries>& after);

// Reads a session's recordings (files that cannot be read are left out).
std::vector<CDSRecord> LoadSessionRecordings(const SessionRecord& record);

}  // namespace torqwin::core
