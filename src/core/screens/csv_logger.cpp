/*
 * Writes live values to CSV files, one file per set of items. Start() only sets a flag; Append()
 * opens a file when none is open or when names or units differ from the current ones, then writes
 * and flushes a row. A failed open or write closes the file and switches logging off until the
 * next Start(). Stop() closes the file and reports its path to the session record.
 */
#include "core/screens/csv_logger.h"

#include <ctime>

#include "core/state/session_event.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

// Both library variants fill the caller's struct instead of a shared static one; their argument
// order differs.
std::tm LocalTm(std::time_t when) {
  std::tm tm{};
#ifdef _WIN32
  ::localtime_s(&tm, &when);
#else
  ::localtime_r(&when, &tm);
#endif
  return tm;
}

}  // namespace

CsvLogger::CsvLogger(std::string folder, Clock clock) : folder_(std::move(folder)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

CsvLogger::~CsvLogger() { CloseFile(); }

void CsvLogger::Start() {
  on_ = true;
  error_.clear();
}

std::string CsvLogger::Stop() {
  on_ = false;
  // Read before CloseFile() resets file_. After a failed write the file is already closed, so
  // nothing is recorded, though the path is still returned.
  const bool wrote = file_ != nullptr;
  CloseFile();
  if (wrote && record_) record_(MakeSessionEvent(SessionEventKind::CsvLog, 0, path_));
  return path_;
}

void CsvLogger::CloseFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  names_.clear();
  units_.clear();
}

// A plain field passes through unchanged; 5,2 becomes "5,2" and a"b becomes "a""b".
std::string CsvLogger::Quote(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string CsvLogger::Timestamp(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  const std::tm tm = LocalTm(seconds);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
  char zone[8];
  const size_t zoneLength = std::strftime(zone, sizeof zone, "%z", &tm);  // "+0100"
  char out[64];
  // An offset such as +0100 is split into +01 and 00 around a colon. With any other length the
  // time is written without an offset.
  if (zoneLength == 5) {
    std::snprintf(out, sizeof out, "%s.%03d%.3s:%.2s", date, static_cast<int>(ms < 0 ? ms + 1000 : ms), zone, zone + 3);
  } else {
    std::snprintf(out, sizeof out, "%s.%03d", date, static_cast<int>(ms < 0 ? ms + 1000 : ms));
  }
  return out;
}

bool CsvLogger::OpenFile(const std::vector<std::string>& names, const std::vector<std::string>& units) {
  CloseFile();
  if (!platform::DirectoryExists(folder_) && !platform::CreateFolderPath(folder_)) {
    error_ = "cannot create the folder " + folder_;
    return false;
  }
  const auto now = clock_();
  const std::tm tm = LocalTm(std::chrono::system_clock::to_time_t(now));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
  // A new file for every set of items; never an existing one.
  std::string path;
  // A second file within the same second gets the suffix _2, the next one _3, up to _999.
  for (int n = 1; n < 1000; ++n) {
    path =
        platform::JoinPath(folder_, std::string("LiveData_") + stamp + (n > 1 ? "_" + std::to_string(n) : "") + ".csv");
    if (!platform::FileExists(path)) break;
  }
  // The x mode makes fopen fail on an existing file, so a file that appears after the check, or
  // 999 taken names, ends in an error and not in an overwrite.
  file_ = std::fopen(path.c_str(), "wbx");
  if (!file_) {
    error_ = "cannot create " + path;
    return false;
  }
  path_ = path;
  names_ = names;
  units_ = units;
  std::string header = "Time";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& unit = i < units.size() ? units[i] : std::string();
    // Name and unit are quoted as one field, for example Speed (km/h).
    header += "," + Quote(unit.empty() ? names[i] : names[i] + " (" + unit + ")");
  }
  header += "\r\n";
  return std::fwrite(header.data(), 1, header.size(), file_) == header.size() && std::fflush(file_) == 0;
}

bool CsvLogger::Append(const std::vector<std::string>& names, const std::vector<std::string>& units,
                       const std::vector<std::string>& values) {
  if (!on_) return false;
  // CloseFile() also clears names_ and units_, so the first row after a stop opens a new file even
  // for the same items.
  if ((!file_ || names != names_ || units != units_) && !OpenFile(names, units)) {
    on_ = false;
    CloseFile();
    return false;
  }
  std::string row = Timestamp(clock_());
  for (const std::string& v : values) row += "," + Quote(v);
  row += "\r\n";
  if (std::fwrite(row.data(), 1, row.size(), file_) != row.size() || std::fflush(file_) != 0) {
    error_ = "cannot write " + path_;
    on_ = false;
    CloseFile();
    return false;
  }
  return true;
}

}  // namespace torqwin::core
