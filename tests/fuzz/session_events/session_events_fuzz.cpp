// A session's events file on arbitrary bytes: the record, its timeline, its health report and
// the comparison of its codes with themselves (no file is read: the recordings are not loaded).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/sessions/session_compare.h"
#include "core/sessions/session_file.h"
#include "core/sessions/session_report.h"

using namespace torqwin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SessionRecord record = ParseSessionRecord(text);
  record.recordings.clear();
  (void)SessionTimeline(record);
  (void)HealthReport(record, "notes", {});
  SessionComparison comparison;
  comparison.codes = CompareCodes(record.codes, record.systemsRead, record.codes);
  (void)ComparisonReport(record, record, comparison, {});
  return 0;
}
