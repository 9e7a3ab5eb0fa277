// The session folder on disk: program folder + "Sessions/<YYYYMMDD-HHMMSS> <vehicle>/" with
// "events.jsonl", one JSON object a line. Encoding and decoding of one event line, reading a
// whole session (a line cut short by a crash is skipped, everything before it is kept), the
// list of sessions newest first, and deleting one. Plain file work: callers on the
// user-interface thread run the list and the reads on a worker.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state/session_event.h"

namespace torqwin::core {

inline constexpr const char* kSessionsFolder = "Sessions";
inline constexpr const char* kSessionEventsFile = "events.jsonl";
inline constexpr size_t kSessionVehicleNameBytes = 80;
// A line longer than this is not an event of ours (a 300-row code list stays well below it).
inline constexpr size_t kSessionMaxLineBytes = 1 << 20;

// The event as one JSON object without the line break, e.g.
// {"event":"screen","t":1767225600000,"request":20,"title":"Live Data","trail":"Engine->Live Data"}.
std::string EncodeSessionEvent(const SessionEvent& event);
// One line back into an event; nothing when it is not a JSON object of a known event.
std::optional<SessionEvent> DecodeSessionEvent(std::string_view line);

// The event's name in the file ("start", "screen", "codes", ...) and back.
const char* SessionEventName(SessionEventKind kind);
SessionEventKind SessionEventKindOf(std::string_view name);

// Folder name of a session started at `local`: "YYYYMMDD-HHMMSS " + vehicle, the vehicle made
// safe as a file name (no separators or characters a file name cannot hold, cut at a character
// boundary); an empty vehicle gives "Vehicle".
std::string SessionFolderName(const std::tm& local, std::string_view vehicle);

// A code as the session knows it at its end: the last status it was read with in its system.
struct SessionSystemCode {
  std::string system;  // the trouble-code screen's title, else the navigation trail
  SessionCode code;
  bool operator==(const SessionSystemCode&) const = default;
};

struct SessionSummary {
  std::string folder;  // full path with a trailing separator
  std::string name;    // the folder's name
  std::string make, vehicle, software, vciSerial, vin;
  int64_t startMs = 0;
  int64_t endMs = 0;      // time of the last event
  std::string endReason;  // "normal", "abort", "died"; empty: the record stops without an end
  int codeCount = 0;      // codes read, each (system, code) once
  int64_t DurationMs() const { return endMs > startMs ? endMs - startMs : 0; }
};

struct SessionRecord {
  SessionSummary summary;
  std::vector<SessionEvent> events;
  std::vector<SessionSystemCode> codes;  // in the order first read
  std::vector<std::string> systemsRead;  // every system whose codes were read
  std::vector<std::string> recordings;   // recording files, full paths
  int skippedLines = 0;                  // lines that were not events (a line cut by a crash)
};

// Builds the record from the text of "events.jsonl".
SessionRecord ParseSessionRecord(std::string_view text);
// Reads `folder`'s events file; nothing when the folder has none.
std::optional<SessionRecord> ReadSession(const std::string& folder);
// Every session below programFolder + "Sessions/", newest first (by start time, then by name).
std::vector<SessionSummary> ListSessions(const std::string& programFolder);
// True when programFolder + "Sessions/" holds at least one folder (a quick look, no reading).
bool HasSessions(const std::string& programFolder);
// Deletes a session folder; refuses anything that is not directly below "Sessions/".
bool DeleteSession(const std::string& programFolder, const std::string& folder);

// "YYYY-MM-DD hh:mm:ss" of a time in local time, and "1 h 05 min" / "4 min 10 s" / "12 s".
std::string SessionTimeText(int64_t ms);
std::string SessionDurationText(int64_t ms);

}  // namespace torqwin::core
