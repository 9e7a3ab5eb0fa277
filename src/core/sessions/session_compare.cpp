/*
 * Works out what changed between two sessions, for trouble codes and for live data. CompareCodes
 * matches codes by system and code together and sorts them into the kinds of change. Live data
 * takes three steps: LoadSessionRecordings reads the files, SeriesOfRecordings gathers their
 * numbers by name and unit, and CompareLiveData pairs the series of both sessions and adds their
 * statistics. Nothing is kept between calls.
 */
#include "core/sessions/session_compare.h"

#include <algorithm>
#include <cmath>

#include "core/common/number_text.h"
#include "core/sessions/session_texts.h"

namespace torqwin::core {
namespace {

// A value text that is a number as a whole ("12.5", " -3 "); units or words make it no number.
std::optional<double> NumberOf(std::string_view text) {
  size_t used = 0;
  const double v = LeadingDouble(text, &used);
  // Infinity and NaN are refused here because a single one would spoil the mean; "12.5 V" is
  // refused by the loop below, at the V.
  if (used == 0 || !std::isfinite(v)) return std::nullopt;
  for (size_t i = used; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return std::nullopt;
  return v;
}

}  // namespace

std::string CodeChangeText(CodeChange change) {
  switch (change) {
    case CodeChange::Cleared: return session_text::SessionText(session_text::kCleared);
    case CodeChange::Present: return session_text::SessionText(session_text::kStillPresent);
    case CodeChange::New: return session_text::SessionText(session_text::kNew);
    case CodeChange::StatusChanged: return session_text::SessionText(session_text::kStatusChanged);
    case CodeChange::NotReadAgain: return session_text::SessionText(session_text::kNotReadAgain);
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::vector<CodeDiffRow> CompareCodes(const std::vector<SessionSystemCode>& before,
                                      const std::vector<std::string>& systemsReadAfter,
                                      const std::vector<SessionSystemCode>& after) {
  std::vector<CodeDiffRow> rows;
  const auto find = [](const std::vector<SessionSystemCode>& list, const SessionSystemCode& c) {
    return std::find_if(list.begin(), list.end(),
                        [&](const SessionSystemCode& k) { return k.system == c.system && k.code.code == c.code.code; });
  };
  for (const SessionSystemCode& b : before) {
    // The row starts as Cleared and changes only if the code is found again or its system is
    // missing from systemsReadAfter. A code whose system was read again without it therefore stays
    // Cleared.
    CodeDiffRow row{b.system, b.code.code, b.code.description, b.code.status, {}, CodeChange::Cleared};
    if (auto a = find(after, b); a != after.end()) {
      row.statusAfter = a->code.status;
      row.change = a->code.status == b.code.status ? CodeChange::Present : CodeChange::StatusChanged;
    } else if (std::find(systemsReadAfter.begin(), systemsReadAfter.end(), b.system) == systemsReadAfter.end()) {
      row.change = CodeChange::NotReadAgain;
    }
    rows.push_back(std::move(row));
  }
  for (const SessionSystemCode& a : after) {
    // A code that is in both lists already has its row from the first loop.
    if (find(before, a) != before.end()) continue;
    rows.push_back({a.system, a.code.code, a.code.description, {}, a.code.status, CodeChange::New});
  }
  return rows;
}

bool SameVehicle(const SessionSummary& a, const SessionSummary& b) {
  // Two VINs decide alone, even when make or vehicle differ. Without both, at least one of make
  // and vehicle must be filled in, so two sessions that know nothing of their vehicle do not
  // match.
  if (!a.vin.empty() && !b.vin.empty()) return a.vin == b.vin;
  return a.make == b.make && a.vehicle == b.vehicle && !(a.make.empty() && a.vehicle.empty());
}

SeriesStats StatsOf(const std::vector<double>& values) {
  SeriesStats s;
  // min_element and max_element return the end iterator for an empty list, which must not be
  // dereferenced. For 2, 4 and 9 the result is minimum 2, maximum 9, mean 5 and count 3.
  if (values.empty()) return s;
  s.minimum = *std::min_element(values.begin(), values.end());
  s.maximum = *std::max_element(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  s.count = static_cast<int>(values.size());
  s.mean = sum / static_cast<double>(values.size());
  return s;
}

std::vector<LiveSeries> SeriesOfRecordings(const std::vector<CDSRecord>& recordings) {
  std::vector<LiveSeries> series;
  for (const CDSRecord& record : recordings) {
    for (size_t c = 0; c < record.ChannelCount(); ++c) {
      const CDSRecord::Signal& channel = record.ChannelAt(c);
      auto it = std::find_if(series.begin(), series.end(),
                             [&](const LiveSeries& s) { return s.name == channel.name && s.unit == channel.unit; });
      // A series is kept even if its channel turns out to hold no numbers; CompareLiveData drops
      // it later. The iterator stays valid in the frame loop because only its values grow there,
      // not the list of series.
      if (it == series.end()) it = series.insert(series.end(), LiveSeries{channel.name, channel.unit, {}});
      for (size_t f = 0; f < record.FrameCount(); ++f)
        if (auto v = NumberOf(record.Value(f, c))) it->values.push_back(*v);
    }
  }
  return series;
}

std::vector<LiveItemComparison> CompareLiveData(const std::vector<LiveSeries>& before,
                                                const std::vector<LiveSeries>& after) {
  std::vector<LiveItemComparison> items;
  for (const LiveSeries& b : before) {
    auto a = std::find_if(after.begin(), after.end(),
                          [&](const LiveSeries& s) { return s.name == b.name && s.unit == b.unit; });
    if (a == after.end() || b.values.empty() || a->values.empty()) continue;
    items.push_back({b.name, b.unit, b.values, a->values, StatsOf(b.values), StatsOf(a->values)});
  }
  return items;
}

std::vector<CDSRecord> LoadSessionRecordings(const SessionRecord& record) {
  std::vector<CDSRecord> list;
  for (const std::string& path : record.recordings) {
    CDSRecord r;
    // A file that fails to load leaves no gap, so positions in the result need not match those in
    // record.recordings.
    if (r.Load(path)) list.push_back(std::move(r));
  }
  return list;
}

}  // namespace torqwin::core
