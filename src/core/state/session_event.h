// What the record of a diagnosis is made of: one event per thing that happened, from the launch
// of the diagnostic program to its end. The dispatcher and the screen models hand events to the
// one observer of the running diagnosis through NotifySession (user-interface thread only); the
// recorder behind it (session_recorder.h) stamps the time and writes each event as one JSON line
// of "events.jsonl" on its own thread. A screen model reports through its IScreenChannel, whose
// session's channel hands the event on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/state/session_values.h"

namespace torqwin::core {

enum class SessionEventKind : uint8_t {
  None,
  Start,      // the diagnostic program was started: vehicle and VCI facts in `fields`
  Screen,     // a screen request: `request`, text = title, detail = navigation trail
  Codes,      // a trouble-code list: `request`, text = title, detail = system, `codes`
  Vin,        // a value of an information table that is a VIN: text = VIN, detail = its label
  Recording,  // a live-data recording saved: text = file
  CsvLog,     // a CSV log written: text = file
  Snapshot,   // a screen picture saved: text = file
  Press,      // an actuator or special-function button: `request`, text = button, detail = screen
  Result,     // the program's next message after a press: `request`, text = message
  Message,    // a message answered: `request`, text = message, detail = button answered
  End,        // the end: text = "normal", "abort" or "died", detail = why
};

struct SessionCode {
  std::string code;
  std::string description;
  std::string status;
  bool operator==(const SessionCode&) const = default;
};

struct SessionEvent {
  SessionEventKind kind = SessionEventKind::None;
  int64_t timeMs = 0;  // milliseconds since 1970 (UTC); stamped by the recorder
  int request = 0;
  std::string text;
  std::string detail;
  std::vector<SessionCode> codes;
  std::vector<std::pair<std::string, std::string>> fields;  // Start only, in the order written

  bool operator==(const SessionEvent&) const = default;
};

// The keys of a Start event's fields.
inline constexpr const char* kSessionMake = "make";
inline constexpr const char* kSessionVehicle = "vehicle";
inline constexpr const char* kSessionSoftware = "software";
inline constexpr const char* kSessionVciSerial = "vci_serial";
inline constexpr const char* kSessionVciHardware = "vci_hardware";
inline constexpr const char* kSessionVciFirmware = "vci_firmware";

inline constexpr const char* kSessionEndNormal = "normal";
inline constexpr const char* kSessionEndAbort = "abort";
inline constexpr const char* kSessionEndDied = "died";

// The observer of the running diagnosis. OnSessionEvent runs on the user-interface thread and
// must return at once (it only queues).
class ISessionObserver {
 public:
  virtual ~ISessionObserver() = default;
  virtual void OnSessionEvent(SessionEvent event) = 0;
};

// Hands `event` to the observer of the diagnosis whose values these are; nothing when none is
// installed.
inline void NotifySession(const SessionValues& values, SessionEvent event) {
  if (const std::shared_ptr<ISessionObserver>& observer = values.session) observer->OnSessionEvent(std::move(event));
}

inline SessionEvent MakeSessionEvent(SessionEventKind kind, int request, std::string text, std::string detail = {}) {
  SessionEvent event;
  event.kind = kind;
  event.request = request;
  event.text = std::move(text);
  event.detail = std::move(detail);
  return event;
}

// The value without the blanks around it.
inline std::string_view TrimmedVin(std::string_view value) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  return value;
}

// True for 17 characters of the VIN alphabet (digits and upper-case letters without I, O, Q),
// blanks around them ignored.
inline bool LooksLikeVin(std::string_view value) {
  value = TrimmedVin(value);
  if (value.size() != 17) return false;
  for (const char c : value) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'Q';
    if (!digit && !letter) return false;
  }
  return true;
}

}  // namespace torqwin::core
