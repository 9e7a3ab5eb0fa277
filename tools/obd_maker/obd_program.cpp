/*
 * Runs an OBD-II diagnosis as a series of screens exchanged with the shell. Run shows the main
 * menu in a loop; a chosen screen sends hex requests to the adapter through Request, turns the
 * frames into text with the decoders of obd_data.h and passes it to env_.send as a byte payload.
 * Screens return false when the shell gives no usable answer, which ends the run with 1; an
 * adapter failure is told to the user and leads back to the menu. The connection is shared:
 * Connected opens it on demand, while silence or new settings drop it. Free functions supply
 * status texts, stored adapter settings and device names.
 */
#include "obd_program.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/common/request_codes.h"
#include "obd_data.h"
#include "obd_texts.h"

namespace torqwin::obd {
namespace {

namespace fs = std::filesystem;

// The high byte goes first, matching U16At: 0x0102 becomes 01 02. Larger counts are cut to 16 bits
// by the casts of the callers.
void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
// The terminating zero is what separates one string from the next in a payload, so a field without
// text must still be appended as "" to keep the later ones in place.
void AppendString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
// Reading past the end gives 0, which looks like a real 0; callers that must tell the two apart
// check the answer's size first.
uint16_t U16At(std::span<const uint8_t> b, size_t at) {
  return at + 1 < b.size() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1]) : 0;
}
// Reads up to a zero or the end and leaves `at` behind the terminator, so consecutive calls read
// consecutive strings. Once the bytes have run out, further calls return empty strings.
std::string StringAt(std::span<const uint8_t> b, size_t& at) {
  std::string s;
  while (at < b.size() && b[at] != 0) s.push_back(static_cast<char>(b[at++]));
  ++at;
  return s;
}
std::string Hex2(uint8_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[v >> 4], kDigits[v & 0x0F]};
}

constexpr uint16_t kMenuBack = 0xFFFF;
constexpr uint8_t kTextRows = 0x80;
constexpr uint8_t kAnswerYes = 3;
constexpr uint8_t kAnswerRetry = 5;
constexpr uint8_t kLiveLeave = 11;
constexpr uint8_t kRowChosen = 255;
constexpr uint8_t kSingleSelection = 1;

using Rows = std::vector<std::pair<std::string, std::string>>;

// Holds the state of one run. A screen method returns whether the shell is still there, not
// whether the vehicle answered: Tell and Info give true as soon as the shell has replied, so
// failures on the vehicle side keep the menu going.
class Diagnosis {
 public:
  explicit Diagnosis(const ProgramEnvironment& env) : env_(env) {}

  int Run() {
    std::vector<uint8_t> start;
    AppendString(start, "OBD-II");
    AppendString(start, "1.01");
    AppendString(start, "0");
    const auto answer = env_.send(core::request::kStartOfDiagnosis, 0, start);
    if (!answer) return 1;
    // The strings start after the first four bytes: the data directory, then the language. A
    // shorter answer leaves both empty.
    size_t at = 4;
    dataDirectory_ = StringAt(*answer, at);
    language_ = StringAt(*answer, at);
    LoadTexts();
    env_.log("start of diagnosis answered");
    settings_ = ReadAdapterSettings(MakeFolder());

    const std::vector<std::string> items{T("Trouble codes"),       T("Clear trouble codes"), T("Live data"),
                                         T("Freeze frame"),        T("Readiness monitors"),  T("Vehicle information"),
                                         T("Adapter information"), T("Adapter settings"),    T("End diagnosis")};
    // No entry is selected at first: -1 goes out as 0xFFFF. Later the last choice is kept, so the
    // menu returns with the same entry selected.
    int16_t selection = -1;
    for (;;) {
      const auto choice = Menu("", items, selection);
      if (!choice) return 1;
      // Back and the last entry both lead to the confirmation; an answer other than yes shows the
      // menu again. The position in `items` is the meaning of a choice, so `items`, kMenuNames and
      // the switch cases must stay in the same order.
      if (*choice == kMenuBack || *choice == items.size() - 1) {
        const auto yes = Message(4, T("End the OBD-II diagnosis?"), T("OBD-II"));
        if (!yes) return 1;
        if (*yes == kAnswerYes) break;
        continue;
      }
      selection = static_cast<int16_t>(*choice);
      env_.log("menu: " + std::string(kMenuNames[*choice]));
      bool alive = true;
      switch (*choice) {
        case 0: alive = TroubleCodes(); break;
        case 1: alive = ClearCodes(); break;
        case 2: alive = LiveData(); break;
        case 3: alive = FreezeFrame(); break;
        case 4: alive = ReadinessMonitors(); break;
        case 5: alive = VehicleInformation(); break;
        case 6: alive = AdapterInformation(); break;
        // Entry 7, the adapter settings, arrives here; entry 8 was handled above as the end.
        default: alive = Settings(); break;
      }
      if (!alive) return 1;
    }
    // The session works on a reference to the line, so it has to go before the line does.
    session_.reset();
    line_.reset();
    if (!env_.send(core::request::kEndOfDiagnosis, 0, {})) return 1;
    env_.log("end of diagnosis");
    return 0;
  }

 private:
  static constexpr const char* kMenuNames[] = {"trouble codes", "clear",     "live data",
                                               "freeze frame",  "readiness", "vehicle information",
                                               "adapter",       "settings",  "end"};

  std::string T(std::string_view english, std::string_view arg = {}) const { return texts_(english, arg); }

  // The settings file lives one level above the data directory: for "/x/OBD/EN" this gives
  // "/x/OBD". A bare name without a parent is used as it is.
  std::string MakeFolder() const {
    const fs::path dir(dataDirectory_);
    return dir.has_parent_path() ? dir.parent_path().string() : dataDirectory_;
  }

  void LoadTexts() {
    const fs::path dir(dataDirectory_);
    texts_.Load((dir / "TEXTS.txt").string());
    // When the data directory has no usable code table, the one in the neighbouring EN folder is
    // loaded, so codes then get descriptions from there.
    if (!descriptions_.Load((dir / "DTC.txt").string()))
      descriptions_.Load((dir.parent_path() / "EN" / "DTC.txt").string());
  }

  // ---- Screens ---------------------------------------------------------------------------------

  std::optional<uint16_t> Menu(const std::string& title, const std::vector<std::string>& items, int16_t selection) {
    // Payload: selected entry, a zero word, number of entries, title, entries. The choice comes
    // back in bytes 4 and 5; fewer than 8 bytes count as no answer.
    std::vector<uint8_t> p;
    AppendU16(p, static_cast<uint16_t>(selection));
    AppendU16(p, 0);
    AppendU16(p, static_cast<uint16_t>(items.size()));
    AppendString(p, title);
    for (const auto& item : items) AppendString(p, item);
    const auto answer = env_.send(core::request::kMenu, 0, p);
    if (!answer || answer->size() < 8) return std::nullopt;
    return U16At(*answer, 4);
  }

  // Shows a message of the given type and returns the button code from byte 4 of the answer, or
  // nothing when the shell does not answer. The types used here are 0 while connecting, 1 for
  // plain information, 4 for a yes/no question and 6 for an offer to retry.
  std::optional<uint8_t> Message(uint16_t type, const std::string& text, const std::string& title) {
    std::vector<uint8_t> p;
    AppendU16(p, type);
    AppendString(p, text);
    AppendString(p, title);
    const auto answer = env_.send(core::request::kMessageScreen, 0, p);
    if (!answer || answer->size() < 5) return std::nullopt;
    // Only the first line is logged; without a line break find returns npos and substr keeps the
    // whole text.
    env_.log("message: " + text.substr(0, text.find('\n')) + " -> " + std::to_string((*answer)[4]));
    return (*answer)[4];
  }
  // Whichever button closed the message, the result is true; false means the shell gave no answer.
  bool Tell(const std::string& text, const std::string& title) { return Message(1, text, title).has_value(); }

  bool Info(const std::string& title, const Rows& rows) {
    std::vector<uint8_t> p;
    // The count and the loop below share the limit of 255 rows; they must agree or the shell would
    // read the strings wrongly. The log line still gives the full number.
    AppendU16(p, static_cast<uint16_t>(std::min<size_t>(rows.size(), 255)));
    AppendString(p, title);
    for (size_t i = 0; i < rows.size() && i < 255; ++i) AppendString(p, rows[i].first), AppendString(p, rows[i].second);
    env_.log("information: " + title + " (" + std::to_string(rows.size()) + " rows)");
    return env_.send(core::request::kInformationTable, 0, p).has_value();
  }

  // A selection list; the chosen rows (empty after Back), or nothing when the shell has gone.
  std::optional<std::vector<size_t>> Select(const std::string& title, const std::vector<std::string>& items,
                                            const std::vector<bool>& marked, bool single, const std::string& help) {
    std::vector<uint8_t> p;
    AppendU16(p, static_cast<uint16_t>(items.size()));
    AppendU16(p, 0);
    AppendString(p, title);
    for (const auto& item : items) AppendString(p, item);
    // One bit per item, highest bit first, rounded up to whole bytes: 10 items take (10 + 7) / 8 =
    // 2 bytes, and item 9 is 0x80 >> 1 = 0x40 in the second. Items beyond the end of `marked` stay
    // unmarked.
    std::vector<uint8_t> bits((items.size() + 7) / 8, 0);
    for (size_t i = 0; i < items.size() && i < marked.size(); ++i)
      if (marked[i]) bits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    p.insert(p.end(), bits.begin(), bits.end());
    // The greatest number of items that may be chosen.
    AppendU16(p, static_cast<uint16_t>(single ? 1 : items.size()));
    AppendString(p, help);
    const auto answer = env_.send(core::request::kMultipleSelection, single ? kSingleSelection : 0, p);
    if (!answer || answer->size() < 8) return std::nullopt;
    const auto& b = *answer;
    std::vector<size_t> chosen;
    if (single) {
      // In single mode byte 3 tells whether a row was chosen and bytes 4 and 5 hold its number. A
      // number outside the list is treated like Back.
      if (b[3] == 1 && U16At(b, 4) < items.size()) chosen.push_back(U16At(b, 4));
      return chosen;
    }
    if (b[4] != 1) return chosen;
    // In multiple mode the marks start at byte 7 in the same bit order as sent: item 9 is read
    // from byte 8, shifted right by 6. If the answer ends early, the remaining items count as not
    // chosen.
    for (size_t i = 0; i < items.size() && 7 + i / 8 < b.size(); ++i)
      if ((b[7 + i / 8] >> (7 - i % 8)) & 1) chosen.push_back(i);
    return chosen;
  }

  // ---- The adapter -------------------------------------------------------------------------------

  // Connects when not connected yet; false after telling the user why not (`alive` false when
  // the shell has gone meanwhile).
  bool Connected(bool& alive) {
    // Set before anything else because callers declare `alive` without a value and return it
    // whenever this method gives false.
    alive = true;
    if (session_ && session_->IsOpen()) return true;
    for (;;) {
      if (!Message(0, T("Connecting to the OBD-II adapter on %1 ...", settings_.device), T("OBD-II"))) {
        alive = false;
        return false;
      }
      std::string error;
      // The old session refers to the line that the next statement replaces, so it must be gone
      // first.
      session_.reset();
      line_ = env_.openLine(settings_, &error);
      std::string problem;
      if (!line_) {
        problem = T("The adapter could not be opened: %1", error) + "\n\n" +
                  T("Choose its device and speed under Adapter settings.");
      } else {
        session_ = std::make_unique<ElmSession>(*line_, env_.timings);
        const ElmResult result = session_->Open();
        env_.log("connect: " + std::to_string(static_cast<int>(result.status)) + " " + session_->ProtocolName());
        if (result.status == ElmStatus::Ok) return true;
        problem = T(StatusMessage(result.status));
      }
      const auto retry = Message(6, problem, T("OBD-II"));
      if (!retry) {
        alive = false;
        return false;
      }
      // Any answer but retry gives up with `alive` still true, so the calling screen returns to
      // the menu instead of ending the run.
      if (*retry != kAnswerRetry) return false;
    }
  }

  // A request; on a failure that ends the connection the session is dropped so the next use
  // connects again.
  ElmResult Request(const std::string& hex) {
    if (!session_) {  // the connection ended earlier in this screen's work
      ElmResult gone;
      gone.status = ElmStatus::Silent;
      return gone;
    }
    ElmResult result = session_->Request(hex);
    // Only silence ends the connection here; other failures, such as NO DATA, keep the session for
    // the next request. Screens that send several requests therefore check session_ between them.
    if (result.status == ElmStatus::Silent) session_.reset();
    return result;
  }
  bool Failed(const ElmResult& result, const std::string& title) {
    env_.log("request failed: " + std::to_string(static_cast<int>(result.status)));
    return Tell(T(StatusMessage(result.status)), title);
  }
  // Also false without a session, so ask this while the session that delivered the frames still
  // exists; after an Ok result from Request it does.
  bool Can() const { return session_ && session_->CurrentFraming() != Framing::Legacy; }

  // ---- Trouble codes -----------------------------------------------------------------------------

  struct CodeRow {
    std::string code, description, status;
  };

  std::string Description(const std::string& code) const {
    // Checked before the table, so an entry there for a manufacturer-specific code is not shown.
    if (IsManufacturerSpecific(code)) return T("manufacturer-specific");
    const std::string d = descriptions_.Find(code);
    return d.empty() ? T("Generic code (no description in the table)") : d;
  }

  bool TroubleCodes() {
    bool alive;
    if (!Connected(alive)) return alive;
    const std::string title = T("Trouble codes");
    std::vector<CodeRow> rows;
    static constexpr struct {
      const char* request;
      const char* kind;
    } kModes[] = {{"03", "Stored"}, {"07", "Pending"}, {"0A", "Permanent"}};
    // Tells "no service was answered" from "services answered, but hold no codes": the first is
    // reported as NO DATA, the second as a clean result.
    bool answered = false;
    for (const auto& m : kModes) {
      const ElmResult result = Request(m.request);
      if (result.status == ElmStatus::NoData) continue;  // an older car without this service
      // A failure other than NO DATA ends the screen, and codes collected from earlier services
      // are not shown.
      if (result.status != ElmStatus::Ok) return Failed(result, title);
      answered = true;
      // A code gets one row for each service and control unit that reports it, so one that is both
      // stored and pending appears twice with different status texts.
      for (const EcuAnswer& ecu : result.ecus)
        for (const auto& frame : ecu.frames)
          for (const std::string& code : DtcsOfFrame(frame, Can()))
            rows.push_back({code, Description(code), T(m.kind) + ", " + T("ECU %1", ecu.header)});
    }
    if (!answered) {
      ElmResult none;
      none.status = ElmStatus::NoData;
      return Failed(none, title);
    }
    env_.log("trouble codes: " + std::to_string(rows.size()));
    if (rows.empty()) return Tell(T("No trouble codes are stored, pending or permanent."), title);
    for (;;) {
      std::vector<uint8_t> p;
      AppendU16(p, static_cast<uint16_t>(rows.size()));
      AppendString(p, title);
      for (const auto& r : rows) AppendString(p, r.code), AppendString(p, r.description), AppendString(p, r.status);
      const auto answer = env_.send(core::request::kTroubleCodes, kTextRows, p);
      if (!answer || answer->size() < 8) return false;
      // Byte 4 equal to 255 means a row was opened, with its number in bytes 6 and 7; any other
      // value leaves the screen. After the details the loop sends the list again, and a number
      // outside the list just repeats it.
      if ((*answer)[4] != kRowChosen) return true;
      const size_t row = U16At(*answer, 6);
      if (row >= rows.size()) continue;
      const CodeRow& r = rows[row];
      const std::string kind = IsManufacturerSpecific(r.code)
                                   ? T("Its meaning is set by the vehicle manufacturer.")
                                   : T("A generic code: its meaning is the same on every car.");
      if (!Tell(r.code + ": " + r.description + "\n" + r.status + "\n\n" + kind, title)) return false;
    }
  }

  bool ClearCodes() {
    const std::string title = T("Clear trouble codes");
    // The question comes before connecting, so declining sends nothing to the vehicle.
    const auto yes = Message(
        4,
        T("Clear the trouble codes of all control units?\n\nClearing also erases the freeze frame data and resets "
          "the readiness monitors: they must run again in normal driving before the vehicle passes an emissions "
          "inspection. The MIL goes off and the distance and time since clearing start again from zero. "
          "Permanent codes stay until the control unit has seen the fault gone.\n\nEngine off, ignition on."),
        title);
    if (!yes) return false;
    if (*yes != kAnswerYes) {
      env_.log("clear: declined");
      return true;
    }
    bool alive;
    if (!Connected(alive)) return alive;
    const ElmResult result = Request("04");
    if (result.status != ElmStatus::Ok) return Failed(result, title);
    env_.log("clear: done");
    return Tell(T("The trouble codes have been cleared."), title);
  }

  // ---- Live data ---------------------------------------------------------------------------------

  // The supported parameters of one service (01 or 02 with frame 00) by their bitmaps.
  std::optional<std::vector<uint8_t>> Supported(const std::string& service, const std::string& suffix,
                                                ElmResult& failure) {
    std::set<uint8_t> pids;
    // Bytes ahead of the data: service and parameter for 01, plus the frame number for 02. A
    // bitmap answer thus needs at least 6 or 7 bytes.
    const size_t skip = service == "02" ? 3 : 2;
    // `base` is wider than a byte so that it can reach 0x100 and end the loop; a uint8_t would
    // wrap from 0xE0 to 0.
    for (unsigned base = 0; base < 0x100; base += 0x20) {
      const ElmResult r = Request(service + Hex2(static_cast<uint8_t>(base)) + suffix);
      if (r.status != ElmStatus::Ok) {
        // Only a failure of the first bitmap is passed on, and NO DATA there simply means an empty
        // list. A later failure ends the search but keeps what was found.
        if (base == 0 && r.status != ElmStatus::NoData) {
          failure = r;
          return std::nullopt;
        }
        break;
      }
      bool more = false;
      for (const EcuAnswer& e : r.ecus)
        for (const auto& f : e.frames) {
          if (f.size() < skip + 4 || f[1] != base) continue;
          for (uint8_t p : SupportedPids(static_cast<uint8_t>(base), std::span(f).subspan(skip, 4))) pids.insert(p);
          // The lowest bit of the fourth byte stands for base + 0x20, which is the next bitmap
          // itself: after 00 it announces 20. One control unit setting it is enough to go on.
          more |= (f[skip + 3] & 1) != 0;
        }
      if (!more || !session_) break;
    }
    // The set has merged all control units, so the list is in ascending order without duplicates.
    return std::vector<uint8_t>(pids.begin(), pids.end());
  }

  std::string Name(const PidInfo& p) const { return T(p.name); }

  // The value of one parameter from the first control unit that answers it.
  std::optional<double> Value(const ElmResult& r, uint8_t pid, size_t skip) const {
    // `skip` is 2 for service 01 and 3 for service 02. For 41 0C 1A F8 with skip 2, byte 1 is
    // matched with `pid` and 1A F8 goes to DecodePid. A frame that cannot be decoded is passed
    // over and the search continues.
    for (const EcuAnswer& e : r.ecus)
      for (const auto& f : e.frames)
        if (f.size() > skip && f[1] == pid)
          if (auto v = DecodePid(pid, std::span(f).subspan(skip))) return v;
    return std::nullopt;
  }

  // Stands in the value column when there is no number. "---" also covers an answered request
  // whose bytes could not be decoded.
  std::string StatusWord(ElmStatus s) const {
    switch (s) {
      case ElmStatus::NoData: return "NO DATA";
      case ElmStatus::Stopped: return "STOPPED";
      case ElmStatus::Unknown: return "?";
      default: return "---";
    }
  }

  bool LiveData() {
    bool alive;
    if (!Connected(alive)) return alive;
    const std::string title = T("Live data");
    ElmResult failure;
    const auto supported = Supported("01", "", failure);
    if (!supported) return Failed(failure, title);
    // Supported parameters missing from the table are dropped here. The indices returned by Select
    // refer to this list, so `names` and `marked` must be filled in the same order.
    std::vector<const PidInfo*> offered;
    for (uint8_t pid : *supported)
      if (const PidInfo* p = FindPid(pid)) offered.push_back(p);
    if (offered.empty()) return Tell(T("The vehicle reports no live data this program can show."), title);
    std::vector<std::string> names;
    std::vector<bool> marked;
    for (const PidInfo* p : offered) {
      names.push_back(Name(*p) + (p->unit[0] ? std::string(" (") + p->unit + ")" : ""));
      marked.push_back(chosenPids_.count(p->pid) > 0);
    }
    const auto chosen = Select(title, names, marked, false,
                               T("Choose the values to show. Up to four values can be recorded at a time."));
    if (!chosen) return false;
    if (chosen->empty()) return true;
    std::vector<const PidInfo*> shown;
    // Replaced only after a real selection; leaving with Back keeps the earlier marks for the next
    // visit.
    chosenPids_.clear();
    for (size_t i : *chosen) shown.push_back(offered[i]), chosenPids_.insert(offered[i]->pid);
    env_.log("live data: " + std::to_string(shown.size()) + " values");
    // Each round requests all shown values, sends one complete screen and waits for the shell's
    // answer, so the pace depends on the adapter and the shell. Any answer but kLiveLeave starts
    // another round.
    for (int refresh = 0;; ++refresh) {
      std::vector<uint8_t> p{0, 0};
      AppendU16(p, static_cast<uint16_t>(shown.size()));
      AppendString(p, "");
      AppendString(p, title);
      for (const PidInfo* info : shown) {
        const ElmResult r = Request("01" + Hex2(info->pid));
        // Request has already dropped the session on silence, so this covers all three failures
        // that make further polling pointless. Other failures only put a status word in the row of
        // that value.
        if (!session_ || r.status == ElmStatus::UnableToConnect || r.status == ElmStatus::BusInit)
          return Failed(r, title);
        const auto v = r.status == ElmStatus::Ok ? Value(r, info->pid, 2) : std::nullopt;
        AppendString(p, Name(*info));
        AppendString(p, v ? FormatValue(*v, info->decimals) : StatusWord(r.status));
        AppendString(p, info->unit);
      }
      const auto answer = env_.send(core::request::kLiveData, 0x80, p);
      if (!answer || answer->size() < 5) return false;
      if (refresh == 0) env_.log("live data shown");
      if ((*answer)[4] == kLiveLeave) {
        env_.log("live data: Back");
        return true;
      }
    }
  }

  bool FreezeFrame() {
    bool alive;
    if (!Connected(alive)) return alive;
    const std::string title = T("Freeze frame");
    ElmResult failure;
    const auto supported = Supported("02", "00", failure);
    if (!supported) return Failed(failure, title);
    Rows rows;
    // Parameter 02 of frame 00 names the code that caused the freeze frame. The answer is 42 02 00
    // and two code bytes, hence f[3] and f[4]; both zero means no code, and no row is added.
    const ElmResult cause = Request("020200");
    for (const EcuAnswer& e : cause.ecus)
      for (const auto& f : e.frames)
        if (f.size() >= 5 && (f[3] || f[4])) rows.push_back({T("Trouble code that stored it"), DtcText(f[3], f[4])});
    for (uint8_t pid : *supported) {
      const PidInfo* info = FindPid(pid);
      // After the connection is lost the remaining parameters are skipped, and the rows gathered
      // so far are still shown.
      if (!info || !session_) continue;
      const ElmResult r = Request("02" + Hex2(pid) + "00");
      if (const auto v = Value(r, pid, 3))
        rows.push_back({Name(*info), FormatValue(*v, info->decimals) + (info->unit[0] ? " " : "") + info->unit});
    }
    if (rows.empty()) return Tell(T("No freeze frame is stored."), title);
    return Info(title, rows);
  }

  bool ReadinessMonitors() {
    bool alive;
    if (!Connected(alive)) return alive;
    const std::string title = T("Readiness monitors");
    const ElmResult r = Request("0101");
    if (r.status != ElmStatus::Ok) return Failed(r, title);
    Rows rows;
    for (const EcuAnswer& e : r.ecus)
      for (const auto& f : e.frames) {
        // Service and parameter byte plus four data bytes make 6; shorter frames are ignored.
        const auto readiness = f.size() >= 6 ? DecodeReadiness(std::span(f).subspan(2)) : std::nullopt;
        if (!readiness) continue;
        // Several control units may answer, so each row names its own.
        const std::string ecu = " (" + T("ECU %1", e.header) + ")";
        rows.push_back({T("MIL") + ecu, readiness->milOn ? T("On") : T("Off")});
        rows.push_back({T("Stored trouble codes") + ecu, std::to_string(readiness->storedCodes)});
        rows.push_back({T("Ignition") + ecu, readiness->compressionIgnition ? T("Compression") : T("Spark")});
        for (const Monitor& m : readiness->monitors) {
          // Anything other than complete or incomplete, including Invalid, reads as not supported.
          const char* state = m.state == MonitorState::Complete     ? "Complete"
                              : m.state == MonitorState::Incomplete ? "Not complete"
                                                                    : "Not supported";
          rows.push_back({T(m.name) + ecu, T(state)});
        }
      }
    return Info(title, rows);
  }

  bool VehicleInformation() {
    bool alive;
    if (!Connected(alive)) return alive;
    const std::string title = T("Vehicle information");
    Rows rows;
    const ElmResult vin = Request("0902");
    // Only silence stops here. A vehicle that does not give its VIN may still answer the items
    // below, so other failures are kept for the end.
    if (vin.status == ElmStatus::Silent) return Failed(vin, title);
    for (const EcuAnswer& e : vin.ecus) {
      const std::string text = VehicleText(e.frames, Can());
      if (!text.empty()) rows.push_back({T("VIN"), text});
    }
    static constexpr struct {
      const char* request;
      const char* name;
    } kItems[] = {{"090A", "ECU name"}, {"0904", "Calibration ID"}, {"0906", "CVN"}};
    for (const auto& item : kItems) {
      if (!session_) break;
      const ElmResult r = Request(item.request);
      for (const EcuAnswer& e : r.ecus) {
        std::vector<std::string> values;
        // The comparison goes through string_view because item.request is a plain pointer, and ==
        // between pointers would compare addresses instead of text.
        if (item.request == std::string_view("090A")) values.push_back(VehicleText(e.frames, Can()));
        if (item.request == std::string_view("0904")) values = CalibrationIds(e.frames, Can());
        if (item.request == std::string_view("0906")) values = VerificationNumbers(e.frames, Can());
        for (const auto& v : values)
          if (!v.empty()) rows.push_back({T(item.name) + " (" + T("ECU %1", e.header) + ")", v});
      }
    }
    if (rows.empty()) {
      // With nothing to show, the result of the VIN request decides between an error text and the
      // plain statement that there is no information.
      if (vin.status != ElmStatus::Ok) return Failed(vin, title);
      return Tell(T("The vehicle gives no vehicle information."), title);
    }
    return Info(title, rows);
  }

  bool AdapterInformation() {
    bool alive;
    if (!Connected(alive)) return alive;
    // These values are read from the session before the request below, which may drop it.
    Rows rows{{T("Adapter"), session_->AdapterVersion()},
              {T("Protocol"), session_->ProtocolName()},
              {T("Battery voltage"), session_->Voltage()},
              {T("Device"), settings_.device},
              {T("Speed"), std::to_string(settings_.baud) + " Bd"}};
    const ElmResult r = Request("0100");
    std::string ecus;
    for (const EcuAnswer& e : r.ecus) ecus += (ecus.empty() ? "" : ", ") + e.header;
    rows.push_back({T("Control units"), ecus.empty() ? "---" : ecus});
    return Info(T("Adapter information"), rows);
  }

  bool Settings() {
    const std::string title = T("Adapter settings");
    std::vector<std::string> devices = CandidateDevices();
    // A device set by hand or not plugged in is put at the top, so the list contains the current
    // setting and can mark it.
    if (std::find(devices.begin(), devices.end(), settings_.device) == devices.end())
      devices.insert(devices.begin(), settings_.device);
    std::vector<bool> marked;
    for (const auto& d : devices) marked.push_back(d == settings_.device);
    const auto device = Select(T("Adapter device"), devices, marked, true, "");
    if (!device) return false;
    if (device->empty()) return true;
    std::vector<std::string> speeds;
    std::vector<bool> speedMarked;
    // The speeds keep the order of kUsualSpeeds, because the chosen row is used as an index into
    // it below. A current speed outside that table leaves no row marked.
    for (int s : kUsualSpeeds) speeds.push_back(std::to_string(s) + " Bd"), speedMarked.push_back(s == settings_.baud);
    const auto speed = Select(T("Adapter speed"), speeds, speedMarked, true, "");
    if (!speed) return false;
    if (speed->empty()) return true;
    // Both values are assigned only after both lists have been answered, so Back on the second
    // list leaves the device unchanged too.
    settings_.device = devices[device->front()];
    settings_.baud = kUsualSpeeds[speed->front()];
    // Dropping the connection makes the next screen connect with the new settings. They apply to
    // this run even if saving fails.
    session_.reset();
    line_.reset();
    const bool saved = WriteAdapterSettings(MakeFolder(), settings_);
    env_.log("settings: " + settings_.device + " " + std::to_string(settings_.baud));
    return Tell(saved ? T("The adapter settings have been saved: %1",
                          settings_.device + ", " + std::to_string(settings_.baud) + " Bd")
                      : T("The adapter settings could not be saved."),
                title);
  }

  // Kept as a reference, so the environment must outlive this object.
  const ProgramEnvironment& env_;
  std::string dataDirectory_;
  std::string language_;
  Texts texts_;
  DtcDescriptions descriptions_;
  AdapterSettings settings_;
  // Must stay declared before session_: members are destroyed in reverse order, and the session
  // refers to this line.
  std::unique_ptr<IElmLine> line_;
  std::unique_ptr<ElmSession> session_;
  // Live data parameters chosen last, used to mark them again on the next visit; kept for this run
  // only.
  std::set<uint8_t> chosenPids_;
};

}  // namespace

// Returns English text that Diagnosis passes through T, so a changed wording here also changes
// what is looked up for translation. Values without a text of their own, such as Invalid, get the
// general sentence at the end.
std::string StatusMessage(ElmStatus status) {
  switch (status) {
    case ElmStatus::Ok: return "The request was answered.";
    case ElmStatus::NoData:
      return "No control unit answered (NO DATA). Switch the ignition on and try again; the vehicle may not "
             "support this request.";
    case ElmStatus::Unknown:
      return "The adapter did not understand the request (\"?\"). The adapter may not support it.";
    case ElmStatus::Stopped:
      return "The adapter stopped the request (STOPPED). Try again; if it happens every time, choose a lower "
             "speed under Adapter settings.";
    case ElmStatus::UnableToConnect:
      return "The adapter found no OBD-II protocol on the vehicle (UNABLE TO CONNECT). Switch the ignition on, "
             "check that the adapter sits firmly in the diagnostic socket, and try again.";
    case ElmStatus::BusInit:
      return "The vehicle's diagnostic bus could not be started (BUS INIT: ...ERROR). Switch the ignition on, "
             "wait a few seconds and try again.";
    case ElmStatus::BusError:
      return "The adapter reported an error on the vehicle bus. Check the adapter's connection and try again.";
    case ElmStatus::Silent:
      return "The adapter does not answer. Check that it is plugged in and switched on, and that the device and "
             "speed under Adapter settings are right.";
    case ElmStatus::Garbled: return "The adapter's answer could not be read. Check the speed under Adapter settings.";
    case ElmStatus::Invalid: break;
  }
  return "The request failed.";
}

// Later sources win: built-in defaults, then the file, then the environment variables. A missing
// file just yields no lines, and unknown lines are ignored.
AdapterSettings ReadAdapterSettings(const std::string& makeFolder) {
  AdapterSettings s;
  std::ifstream in(fs::path(makeFolder) / kAdapterSettingsFile);
  for (std::string line; std::getline(in, line);) {
    // Removes the carriage return of files with Windows line ends, which would otherwise become
    // part of the device name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("DEVICE=", 0) == 0 && line.size() > 7) s.device = line.substr(7);
    if (line.rfind("BAUD=", 0) == 0) {
      const int baud = std::atoi(line.c_str() + 5);
      // atoi gives 0 for text that is not a number, and only speeds in kUsualSpeeds are accepted,
      // so a bad entry leaves the default in place.
      if (std::find(std::begin(kUsualSpeeds), std::end(kUsualSpeeds), baud) != std::end(kUsualSpeeds)) s.baud = baud;
    }
  }
  if (const char* device = std::getenv("TORQWIN_OBD_DEVICE"); device && *device) s.device = device;
  // Unlike the file, the environment may set any positive speed, including one that is not in
  // kUsualSpeeds.
  if (const char* baud = std::getenv("TORQWIN_OBD_BAUD"); baud && std::atoi(baud) > 0) s.baud = std::atoi(baud);
  return s;
}

// Writes a temporary file in the same folder and renames it over the target, so a failed write
// leaves the earlier settings intact. The inner block closes the file before the rename.
bool WriteAdapterSettings(const std::string& makeFolder, const AdapterSettings& settings) {
  const fs::path target = fs::path(makeFolder) / kAdapterSettingsFile;
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "DEVICE=" << settings.device << "\nBAUD=" << settings.baud << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  return !ec;
}

std::vector<std::string> CandidateDevices() {
  std::vector<std::string> found;
  std::error_code ec;
  // With the error code, a /dev that cannot be opened gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator("/dev", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0 || name.rfind("rfcomm", 0) == 0)
      found.push_back(entry.path().string());
  }
  // Plain text order: ttyUSB10 comes before ttyUSB2.
  std::sort(found.begin(), found.end());
  // The usual names follow the devices found, even when they do not exist at the moment, so the
  // list is never empty and an adapter can be chosen before it is plugged in.
  for (const char* usual : {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/rfcomm0"})
    if (std::find(found.begin(), found.end(), usual) == found.end()) found.push_back(usual);
  return found;
}

// Returns 0 after the user has ended the diagnosis and 1 when the shell stopped answering.
int RunObdDiagnosis(const ProgramEnvironment& env) { return Diagnosis(env).Run(); }

}  // namespace torqwin::obd
