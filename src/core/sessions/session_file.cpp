/*
 * Stores a session as one JSON object per line and reads it back. The table kKinds names the keys
 * of each event kind, and both EncodeSessionEvent and the decoder follow it. Reading runs from
 * ListSessions through ReadSession and ParseSessionRecord, which splits the text into lines, to
 * DecodeSessionEvent for each line; a line that cannot be decoded is counted and passed over. The
 * JSON writer and reader are built once per thread and used again. The remaining functions name,
 * find and delete session folders and format times for display.
 */
#include "core/sessions/session_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <json/json.h>
#include <memory>
#include <set>
#include <sstream>

#include "core/reports/report_layout.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

// How one event kind is laid out in its line. A null key means that the text or detail is neither
// written nor read; request tells whether the line carries a request number.
struct KindKeys {
  SessionEventKind kind;
  const char* name;
  const char* textKey;    // nullptr: the event has no text
  const char* detailKey;  // nullptr: no detail
  bool request;
};

// The array size must equal the number of rows: with fewer rows the rest would have a null name,
// which SessionEventKindOf must not compare with. Changing a key here makes lines already written
// decode with an empty text or detail.
constexpr std::array<KindKeys, 11> kKinds{{
    {SessionEventKind::Start, "start", nullptr, nullptr, false},
    {SessionEventKind::Screen, "screen", "title", "trail", true},
    {SessionEventKind::Codes, "codes", "title", "system", true},
    {SessionEventKind::Vin, "vin", "vin", "label", false},
    {SessionEventKind::Recording, "recording", "file", nullptr, false},
    {SessionEventKind::CsvLog, "csv", "file", nullptr, false},
    {SessionEventKind::Snapshot, "snapshot", "file", nullptr, false},
    {SessionEventKind::Press, "press", "button", "screen", true},
    {SessionEventKind::Result, "result", "text", nullptr, true},
    {SessionEventKind::Message, "message", "text", "button", true},
    {SessionEventKind::End, "end", "reason", "detail", false},
}};

// Null for a kind without a row, such as None; the encoder and the decoder both take that as no
// event.
const KindKeys* KeysOf(SessionEventKind kind) {
  for (const KindKeys& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// A missing key and a value that is not a string both give an empty text. The lookup adds nothing
// to the object, and the value passed in must be an object, which the callers check first.
std::string StringOf(const Json::Value& object, const char* key) {
  const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
  return v != nullptr && v->isString() ? v->asString() : std::string();
}

std::tm LocalTm(int64_t ms) {
  // The milliseconds are dropped, as the time texts go no finer than seconds.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// Declared ahead because DecodeSessionEvent, which wraps it in the exception handler, comes before
// its definition.
std::optional<SessionEvent> DecodeEventLine(std::string_view line);

// Appends the last two digits of a value that is not negative: 7 gives "07" and 123 gives "23".
void TwoDigits(std::string& out, int v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

const char* SessionEventName(SessionEventKind kind) {
  const KindKeys* keys = KeysOf(kind);
  return keys != nullptr ? keys->name : "";
}

SessionEventKind SessionEventKindOf(std::string_view name) {
  for (const KindKeys& k : kKinds)
    if (name == k.name) return k.kind;
  return SessionEventKind::None;
}

std::string EncodeSessionEvent(const SessionEvent& event) {
  const KindKeys* keys = KeysOf(event.kind);
  if (keys == nullptr) return {};
  Json::Value root(Json::objectValue);
  root["event"] = keys->name;
  root["t"] = Json::Int64(event.timeMs);
  if (keys->request) root["request"] = event.request;
  if (keys->textKey != nullptr) root[keys->textKey] = event.text;
  if (keys->detailKey != nullptr) root[keys->detailKey] = event.detail;
  // Extra fields are written for every kind but read back only for Start. They come after the
  // fixed keys, so a field called "event" or "t" would replace that value.
  for (const auto& [key, value] : event.fields) root[key] = value;
  if (event.kind == SessionEventKind::Codes) {
    Json::Value codes(Json::arrayValue);
    for (const SessionCode& c : event.codes) {
      Json::Value code(Json::objectValue);
      code["code"] = c.code;
      code["description"] = c.description;
      code["status"] = c.status;
      codes.append(std::move(code));
    }
    root["codes"] = std::move(codes);
  }
  thread_local const std::unique_ptr<Json::StreamWriter> writer = [] {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
  }();
  std::ostringstream out;
  writer->write(root, &out);
  return out.str();
}

std::optional<SessionEvent> DecodeSessionEvent(std::string_view line) {
  // The length is checked before parsing, so an overlong line costs no parsing work.
  if (line.empty() || line.size() > kSessionMaxLineBytes) return std::nullopt;
  // jsoncpp reports a nesting deeper than its stack limit by throwing: such a line is no event.
  try {
    return DecodeEventLine(line);
  } catch (const Json::Exception&) {
    return std::nullopt;
  }
}

namespace {

std::optional<SessionEvent> DecodeEventLine(std::string_view line) {
  thread_local const std::unique_ptr<Json::CharReader> reader = [] {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 20;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }();
  Json::Value root;
  std::string errors;
  // Valid JSON may also be a bare number or an array; looking up a key in those would throw, hence
  // the object check.
  if (!reader->parse(line.data(), line.data() + line.size(), &root, &errors) || !root.isObject()) return std::nullopt;
  const KindKeys* keys = KeysOf(SessionEventKindOf(StringOf(root, "event")));
  if (keys == nullptr) return std::nullopt;
  SessionEvent event;
  event.kind = keys->kind;
  // isInt64 / isInt before the conversions: jsoncpp throws on a number out of their range.
  if (const Json::Value& t = root["t"]; t.isInt64()) event.timeMs = t.asInt64();
  if (keys->request) {
    const Json::Value& r = root["request"];
    // A number outside 0 to 255 is ignored and leaves the event's default request.
    if (r.isInt() && r.asInt() >= 0 && r.asInt() <= 255) event.request = r.asInt();
  }
  if (keys->textKey != nullptr) event.text = StringOf(root, keys->textKey);
  if (keys->detailKey != nullptr) event.detail = StringOf(root, keys->detailKey);
  if (event.kind == SessionEventKind::Start) {
    for (const char* key : {kSessionMake, kSessionVehicle, kSessionSoftware, kSessionVciSerial, kSessionVciHardware,
                            kSessionVciFirmware}) {
      // Only the listed keys are taken over. A key that is present without a string value still
      // makes a field, with an empty text.
      if (root.isMember(key)) event.fields.emplace_back(key, StringOf(root, key));
    }
  }
  if (event.kind == SessionEventKind::Codes) {
    const Json::Value& codes = root["codes"];
    if (codes.isArray()) {
      for (const Json::Value& c : codes) {
        // StringOf needs an object, so other array elements are passed over and the rest of the
        // list is still read.
        if (!c.isObject()) continue;
        event.codes.push_back({StringOf(c, "code"), StringOf(c, "description"), StringOf(c, "status")});
      }
    }
  }
  return event;
}

}  // namespace

std::string SessionFolderName(const std::tm& local, std::string_view vehicle) {
  // ReportFileName gives "YYYYMMDD-HHMMSS <safe title>.pdf": the same safe name without ".pdf".
  std::string safe = ReportFileName(local, vehicle.empty() ? std::string_view("Vehicle") : vehicle);
  if (safe.size() > 4) safe.resize(safe.size() - 4);
  // A vehicle name never makes the folder name longer than the stamp and kSessionVehicleNameBytes.
  constexpr size_t kStamp = 16;
  // The stamp "YYYYMMDD-HHMMSS " takes 8 + 1 + 6 + 1 = 16 bytes, and the vehicle part gets the
  // rest of the limit.
  if (safe.size() > kStamp + kSessionVehicleNameBytes) {
    // A byte of the form 10xxxxxx continues a UTF-8 character. Stepping back from such a byte
    // moves the cut to the character's start, so a character that crosses the limit is dropped
    // whole.
    size_t cut = kStamp + kSessionVehicleNameBytes;
    while (cut > kStamp && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
    // The cut can leave a space or dot at the end, which Windows does not keep in folder names.
    safe.resize(cut);
    while (safe.size() > kStamp && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  }
  return safe;
}

SessionRecord ParseSessionRecord(std::string_view text) {
  SessionRecord record;
  SessionSummary& s = record.summary;
  // Pairs of system and code, so a code read twice in one system counts once, while the same code
  // in two systems counts twice.
  std::set<std::pair<std::string, std::string>> seen;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // The last line counts even without a line break; at then ends up past the text and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::optional<SessionEvent> event = DecodeSessionEvent(line);
    if (!event) {
      ++record.skippedLines;
      continue;
    }
    // The first decoded event gives a start time in case there is no Start event; a Start event
    // sets its own time below.
    if (record.events.empty()) s.startMs = event->timeMs;
    // The latest time is kept, so an event with an earlier time does not move the end back.
    s.endMs = std::max(s.endMs, event->timeMs);
    switch (event->kind) {
      case SessionEventKind::Start:
        for (const auto& [key, value] : event->fields) {
          if (key == kSessionMake) s.make = value;
          if (key == kSessionVehicle) s.vehicle = value;
          if (key == kSessionSoftware) s.software = value;
          if (key == kSessionVciSerial) s.vciSerial = value;
        }
        s.startMs = event->timeMs;
        break;
      case SessionEventKind::Vin:
        // The first VIN that is not empty holds for the whole session.
        if (s.vin.empty()) s.vin = event->text;
        break;
      case SessionEventKind::Codes: {
        const std::string& system = event->detail;
        // The system is noted even when the reading found no codes. CompareCodes depends on this
        // to tell a cleared code from one whose system was not read again.
        if (std::find(record.systemsRead.begin(), record.systemsRead.end(), system) == record.systemsRead.end())
          record.systemsRead.push_back(system);
        for (const SessionCode& c : event->codes) {
          auto it = std::find_if(record.codes.begin(), record.codes.end(), [&](const SessionSystemCode& k) {
            return k.system == system && k.code.code == c.code;
          });
          if (it == record.codes.end())
            record.codes.push_back({system, c});
          else
            it->code = c;  // read again: the last reading holds
          seen.emplace(system, c.code);
        }
        break;
      }
      case SessionEventKind::Recording:
        if (!event->text.empty()) record.recordings.push_back(event->text);
        break;
      case SessionEventKind::End: s.endReason = event->text; break;
      default: break;
    }
    // The event is moved away only after the switch has read it. Adding it here also ends the
    // first-event case above.
    record.events.push_back(std::move(*event));
  }
  s.codeCount = static_cast<int>(seen.size());
  return record;
}

std::optional<SessionRecord> ReadSession(const std::string& folder) {
  std::string text;
  // Only an unreadable file gives no record. An empty one gives a record without events, which
  // ListSessions leaves out.
  if (!platform::ReadWholeFile(platform::JoinPath(folder, kSessionEventsFile), text)) return std::nullopt;
  SessionRecord record = ParseSessionRecord(text);
  record.summary.folder = folder;
  std::string name = folder;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  // With the closing slashes removed, "a/b/" gives the name "b".
  const size_t slash = name.find_last_of("/\\");
  record.summary.name = slash == std::string::npos ? name : name.substr(slash + 1);
  return record;
}

std::vector<SessionSummary> ListSessions(const std::string& programFolder) {
  std::vector<SessionSummary> list;
  const std::string root = platform::JoinPath(programFolder, kSessionsFolder);
  std::error_code ec;
  // The error_code forms throw nothing for a missing or unreadable folder; the loop ends and the
  // sessions found so far are returned.
  for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    // Links are passed over, so only real folders inside the sessions folder are listed.
    if (it->is_symlink(ec) || !it->is_directory(ec)) continue;
    std::string folder = it->path().string() + "/";
    if (std::optional<SessionRecord> record = ReadSession(folder); record && !record->events.empty())
      list.push_back(std::move(record->summary));
  }
  std::sort(list.begin(), list.end(), [](const SessionSummary& a, const SessionSummary& b) {
    // Newest first; equal start times fall back to the name, so the order does not depend on how
    // the folder is read.
    return a.startMs != b.startMs ? a.startMs > b.startMs : a.name > b.name;
  });
  return list;
}

// Looks only for a folder and opens no event file, so it can be true while ListSessions returns
// nothing.
bool HasSessions(const std::string& programFolder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(platform::JoinPath(programFolder, kSessionsFolder), ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_symlink(ec) && it->is_directory(ec)) return true;
  }
  return false;
}

// Deletes only a direct child of the sessions folder; a path with any other parent is refused
// before anything is touched.
bool DeleteSession(const std::string& programFolder, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(platform::JoinPath(programFolder, kSessionsFolder)), ec);
  if (ec) return false;
  fs::path target = fs::path(folder);
  // A path with a closing slash, as ListSessions gives it, has an empty file name; its parent path
  // is the same folder without the slash.
  if (target.filename().empty()) target = target.parent_path();
  // The folder itself, not where a link in it points: only its parent is resolved.
  const fs::path parent = fs::weakly_canonical(target.parent_path(), ec);
  if (ec || parent != root) return false;
  const std::string name = target.filename().string();
  // "<sessions folder>/.." passes the parent check above, but deleting it would take the program
  // folder, so the dot names are refused here.
  if (name.empty() || name == "." || name == "..") return false;
  return platform::DeleteFolderTree((root / name).string());
}

std::string SessionTimeText(int64_t ms) {
  const std::tm t = LocalTm(ms);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. The time is in the computer's
  // local zone.
  std::string out = std::to_string(t.tm_year + 1900);
  out += '-';
  TwoDigits(out, t.tm_mon + 1);
  out += '-';
  TwoDigits(out, t.tm_mday);
  out += ' ';
  TwoDigits(out, t.tm_hour);
  out += ':';
  TwoDigits(out, t.tm_min);
  out += ':';
  TwoDigits(out, t.tm_sec);
  return out;
}

// Shows the two largest units and cuts off the rest: 3725000 ms gives "1 h 02 min", 125000 ms
// gives "2 min 05 s" and 59999 ms gives "59 s". A negative duration gives "0 s".
std::string SessionDurationText(int64_t ms) {
  const int64_t seconds = std::max<int64_t>(0, ms / 1000);
  std::string out;
  if (seconds >= 3600) {
    out = std::to_string(seconds / 3600) + " h ";
    TwoDigits(out, static_cast<int>((seconds / 60) % 60));
    return out + " min";
  }
  if (seconds >= 60) {
    out = std::to_string(seconds / 60) + " min ";
    TwoDigits(out, static_cast<int>(seconds % 60));
    return out + " s";
  }
  return std::to_string(seconds) + " s";
}

}  // namespace torqwin::core
