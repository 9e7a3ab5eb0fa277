// CSV logging of live data: while on, every refresh appends one row (ISO 8601 local time with
// milliseconds, then each shown item's value) under a header row of names and units. Each row is
// flushed, so a crash loses at most the last one; a change of the shown items starts a new file.
// Files go to "Export/" in the program folder. User-interface thread only.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state/session_event.h"

namespace torqwin::core {

class CsvLogger {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `folder` is where the files go (created when missing).
  explicit CsvLogger(std::string folder, Clock clock = {});
  ~CsvLogger();
  CsvLogger(const CsvLogger&) = delete;
  CsvLogger& operator=(const CsvLogger&) = delete;

  // Switches logging on; the first row opens a file.
  void Start();
  // Switches it off and closes the file; returns the path of the last file written (empty when
  // none was).
  std::string Stop();
  bool On() const { return on_; }

  // One refresh: `names` and `units` identify the shown items, `values` are their values.
  // False when the file could not be created or written (logging is then switched off).
  bool Append(const std::vector<std::string>& names, const std::vector<std::string>& units,
              const std::vector<std::string>& values);

  // Where a written file is recorded (the live-data screen's channel, for the record of the
  // diagnosis); none: nowhere.
  void SetSessionRecord(std::function<void(SessionEvent)> record) { record_ = std::move(record); }

  const std::string& CurrentPath() const { return path_; }
  const std::string& LastError() const { return error_; }

  // One field in standard CSV quoting: quoted when it holds a comma, a quote or a line break;
  // quotes doubled.
  static std::string Quote(std::string_view field);
  // "2026-12-13T22:40:01.123+01:00".
  static std::string Timestamp(std::chrono::system_clock::time_point t);

 private:
  bool OpenFile(const std::vector<std::string>& names, const std::vector<std::string>& units);
  void CloseFile();

  std::string folder_;
  Clock clock_;
  bool on_ = false;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  std::vector<std::string> names_;
  std::vector<std::string> units_;
  std::function<void(SessionEvent)> record_;
};

}  // namespace torqwin::core
