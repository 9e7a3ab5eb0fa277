/*
 * Plays a set of simulated diagnostic screens over a request and answer channel. DiagnosticScreens
 * shows a menu and runs the chosen flow; a flow packs its current values into a payload with one
 * of the request builders, sends it through ask and decides from the answer whether to redraw, go
 * on or return. False from a flow means that no usable answer came and ends the menu too, while
 * true leads back to the menu. Whether the trouble codes were cleared is kept in two file-level
 * variables, so StartCodesState has to run before ClearCodes and before the first screen.
 */
#include "demo_diag_screens.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/common/request_codes.h"
#include "demo_texts.h"

namespace torqwin::demo {
namespace {

// High byte first, so 0x0171 goes out as 01 71. The answers are put together in the same order.
void appendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
// The zero byte is the only end mark, so a text must not contain one itself. An empty text still
// takes one byte and keeps the fields after it in their places.
void appendString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
// Six raw bytes with neither length nor end mark; whoever reads them has to know from the position
// that a key comes here.
void appendKey(std::vector<uint8_t>& out, const DemoKey& k) { out.insert(out.end(), k.begin(), k.end()); }

// The system number picks the letter of the code: 0 is P, 1 is C, 2 is B and 3 is U. The digits
// are written in hexadecimal so that they read like the code: code(1, 0x0035) gives 00 00 00 01 00
// 35 for C0035.
constexpr DemoKey code(uint8_t system, uint16_t digits) {
  return {0, 0, 0, system, static_cast<uint8_t>(digits >> 8), static_cast<uint8_t>(digits)};
}
// Byte 1 keeps the key families apart: 0 for trouble codes, 1 for live-data items, 2 for general
// texts. Item 7 and text 7 are therefore different keys.
constexpr DemoKey item(uint8_t n) { return {0, 1, 0, 0, 0, n}; }
constexpr DemoKey text(uint8_t n) { return {0, 2, 0, 0, 0, n}; }
// Starts with 0xFF, which none of the helpers above produces, so it cannot collide with a key of
// the demo.
constexpr DemoKey kUndefinedEntry{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};

// General texts of the demo vehicle (EN_TXT.DB).
constexpr DemoKey kStart = text(0x08), kStop = text(0x09), kFuelPump = text(0x0A), kCoolingFan = text(0x0B);
constexpr DemoKey kKmh = text(0x11), kDegC = text(0x12), kRpm = text(0x10);
constexpr DemoKey kBack = text(0x30), kContinue = text(0x31), kCancel = text(0x32), kReset = text(0x33);

// Lies far above the row numbers of the demo's menu; it has to be tested before the answer is used
// as a row.
constexpr uint16_t kMenuBack = 0xFFFF;
constexpr uint8_t kCodeRows = 0x00;
// Sent by serviceReset with its first and last screens, which are sent once and not refreshed in a
// loop.
constexpr uint8_t kWaitMode = 0xFF;

// Answer byte 4 of a request, or nothing when the shell has gone.
std::optional<uint8_t> ask(const DiagChannel& c, uint8_t code, uint8_t flag, const std::vector<uint8_t>& payload,
                           std::vector<uint8_t>* answer = nullptr) {
  // An answer shorter than nine bytes is treated like none at all. The flows rely on this: they
  // read bytes 5 to 8 of the copy without a length check of their own.
  const auto reply = c.send(code, flag, payload);
  if (!reply || reply->size() < 9) return std::nullopt;
  // Copied only on success, so a caller must not look at its vector after an empty result.
  if (answer) answer->assign(reply->begin(), reply->begin() + 9);
  return (*reply)[4];
}

// Returns the row number from answer bytes 4 and 5, or kMenuBack. The list must not be empty,
// because the log line divides by its size.
std::optional<uint16_t> menu(const DiagChannel& c, const std::string& title, const std::vector<std::string>& items) {
  const auto reply = c.send(core::request::kMenu, 0, MenuRequest(-1, 0, title, items));
  if (!reply || reply->size() < 8) return std::nullopt;
  const uint16_t chosen = static_cast<uint16_t>((*reply)[4] << 8 | (*reply)[5]);
  // The remainder only keeps the log lookup inside the list. The returned number is not reduced:
  // with ten items an answer of 12 is logged as item 2 but returned as 12, and the caller's switch
  // has to cope with it.
  c.log("menu \"" + title + "\": " + (chosen == kMenuBack ? std::string("Back") : items.at(chosen % items.size())));
  return chosen;
}

bool message(const DiagChannel& c, const std::string& text, const std::string& title) {
  // Any answer counts as success; which button closed the message is not looked at.
  const auto reply = c.send(core::request::kMessageScreen, 0, MessageRequest(1, text, title));
  return reply.has_value();
}

void pause(const DiagChannel& c, int ms) {
  if (!c.flood) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A simulated engine: every refresh moves the values a little (by the refresh count, not time).
struct Engine {
  // The flows add one after an answered refresh. Since the values depend only on this count and on
  // pumpOn, two runs with the same number of refreshes show the same figures.
  int tick = 0;
  bool pumpOn = false;
  // The inner bracket maps the sine from -1..1 to 0..1, so the speed swings between 780 and 1980;
  // at tick 0 it is 1380.
  double rpm() const { return 780 + 1200 * (0.5 + 0.5 * std::sin(tick / 9.0)); }
  double speed() const { return 35 + 25 * std::sin(tick / 23.0); }
  // Warms up from 20 by 0.4 per refresh and stays at 92 from tick 180 on (20 + 180 * 0.4 = 92).
  double coolant() const { return std::min(92.0, 20 + tick * 0.4); }
  std::string fixed(double v, int decimals) const {
    char buf[32];
    // snprintf cuts a text that would not fit and still ends it with a zero byte, so the buffer
    // cannot overrun.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
  }
  // The value of live-data item n (1-10).
  std::string value(int n) const {
    // The case numbers are the item numbers used in item(n), and liveEngine's unit list follows
    // the same order. A changed case needs its unit changed as well.
    switch (n) {
      case 1: return fixed(rpm(), 0);
      case 2: return fixed(speed(), 1);
      case 3: return fixed(coolant(), 0);
      case 4: return fixed(24 + 3 * std::sin(tick / 31.0), 0);
      case 5: return fixed(rpm() / 180.0, 2);
      case 6: return fixed(12 + 8 * (0.5 + 0.5 * std::sin(tick / 7.0)), 1);
      // The addition binds tighter than the conditional: with the pump on the voltage is a steady
      // 12.1, otherwise it moves between 13.8 and 14.0.
      case 7: return fixed(pumpOn ? 12.1 : 13.9 + 0.1 * std::sin(tick / 5.0), 1);
      case 8: return fixed(4 * std::sin(tick / 11.0), 1);
      case 9: return fixed(10 + 4 * std::sin(tick / 13.0), 1);
      // Serves item 10 and any number without a case; it changes state every 20 refreshes,
      // starting with OFF.
      default: return tick % 40 < 20 ? "OFF" : "ON";
    }
  }
};

// ---- Trouble codes ------------------------------------------------------------------------------

std::string helpFor(const std::string& code) {
  // Looks up the displayed code text, not the key. A code without an entry still gets a sentence
  // that names it, so the help message is not empty.
  if (code == "P0100") return "P0100: " + Tr("check the air flow sensor connector and its 5 V supply.");
  if (code == "P0300") return "P0300: " + Tr("check spark plugs, ignition coils and injectors of all cylinders.");
  if (code == "P0420") return "P0420: " + Tr("check the catalytic converter and the downstream oxygen sensor.");
  return code + ": " + Tr("no repair help is stored for this code.");
}

// Read by readCodes each time the list is opened, so a clearing shows up at the next visit and not
// in a list already on screen.
bool g_codesCleared = false;
// Set by StartCodesState and used by ClearCodes; while it is empty, a clearing writes no file.
std::string g_clearedMarker;

// After "Clear trouble codes": the repaired codes are gone, one has come back as pending, one is
// new, the rest are still there.
std::vector<DemoCodeEntry> codesAfterClearing() {
  // The order matters here as well: C0040 and U0100 have no code text and are each followed by a
  // known code, and the last row closes the list with its own code text.
  return {
      {code(0, 0x0420), Tr("Pending"), "P0420"}, {code(0, 0x0998), Tr("Pending"), "SAE:P0998"},
      {code(1, 0x0040), Tr("Stored"), ""},       {code(3, 0x0100), Tr("Intermittent"), ""},
      {code(0, 0x0118), Tr("Stored"), "P0118"},
  };
}

// Shows the engine's codes. Before a clearing, choosing a row opens its repair help and then the
// list again, until Back is pressed.
bool readCodes(const DiagChannel& c) {
  // After a clearing the list is sent just once: choosing a row ends the screen as Back does, with
  // no repair help.
  if (g_codesCleared) {
    const auto entries = codesAfterClearing();
    const auto key =
        ask(c, core::request::kTroubleCodes, kCodeRows, TroubleCodeRequest(Tr("Engine control module"), entries));
    if (!key) return false;
    c.log("trouble codes (after clearing): " + std::string(*key == 255 ? "row" : "Back"));
    return true;
  }
  // Known codes, an unknown code with its "SAE:" text, empty statuses, and enough rows for two pages.
  // A row without a code text is followed by a known code (the screen tries the next six bytes
  // as a key), so the unknown code comes after a row that carries its code text.
  std::vector<DemoCodeEntry> entries{
      {code(0, 0x0100), Tr("Current"), ""},
      {code(0, 0x0171), Tr("Stored"), ""},
      {code(0, 0x0300), "", "P0300"},
      {code(0, 0x0999), Tr("Pending"), "SAE:P0999"},
      {code(0, 0x0301), Tr("Stored"), ""},
      {code(0, 0x0302), Tr("Stored"), ""},
      {code(0, 0x0420), "", ""},
      {code(1, 0x0035), Tr("Current"), ""},
      {code(1, 0x0040), Tr("Stored"), ""},
      {code(3, 0x0100), Tr("Intermittent"), ""},
  };
  // The answer holds only a row number, so this list has to match the first ten entries one to
  // one. A row inserted above needs its text inserted here at the same place.
  const std::vector<std::string> shown{"P0100", "P0171", "P0300", "P0999", "P0301",
                                       "P0302", "P0420", "C0035", "C0040", "U0100"};
  // Adds 14 rows to the ten above; with the closing row the list has 25. The digits alternate
  // because 0x12 is added for odd i.
  for (int i = 0; i < 14; ++i) {
    const uint16_t digits = static_cast<uint16_t>(0x0101 + (i % 2 ? 0x12 : 0));  // P0101, P0113
    entries.push_back({code(0, digits), Tr("History") + " " + std::to_string(i + 1), ""});
  }
  // The last row carries a code text, so nothing after it is read as a row.
  entries.push_back({code(0, 0x0118), Tr("Stored"), "P0118"});
  for (;;) {
    std::vector<uint8_t> answer;
    const auto key = ask(c, core::request::kTroubleCodes, kCodeRows,
                         TroubleCodeRequest(Tr("Engine control module"), entries), &answer);
    if (!key) return false;
    // 255 says that a row was chosen and that bytes 6 and 7 hold its number; any other value is
    // taken as Back.
    if (*key != 255) {
      c.log("trouble codes: Back");
      return true;
    }
    // High byte first: 00 18 is row 24, the last of the 25.
    const size_t row = static_cast<size_t>(answer[6] << 8 | answer[7]);
    c.log("trouble codes: row " + std::to_string(row));
    // The range test comes before the lookup, so rows past the first ten never index the shorter
    // list.
    const std::string codeText = row < shown.size() ? shown[row] : row + 1 == entries.size() ? "P0118" : "P0101";
    if (!message(c, helpFor(codeText), Tr("Repair help"))) return false;
  }
}

// Builds its payload by hand because TroubleCodeRequest writes one key per row, while these rows
// carry two. The bytes do not change, so they are built once and sent again after each help
// message.
bool readBodyCodes(const DiagChannel& c) {
  // Two-key mode: the table "DEMO" (DEMO_EN.dat) gives code and description texts; an undefined
  // entry carries its raw text and a marked code text.
  std::vector<uint8_t> p;
  // Must equal the number of rows appended below; the row lines have no count of their own.
  appendU16(p, 4);
  appendString(p, Tr("Airbag (SRS)"));
  p.push_back(0xFE);
  p.push_back(0x00);
  appendString(p, "DEMO");
  // Each of these lines is one row: the code's key, the description's key, then the status. The
  // comma operator runs left to right, so the bytes go out in reading order.
  appendKey(p, code(2, 0x0001)), appendKey(p, code(2, 0x0010)), appendString(p, Tr("Current"));
  appendKey(p, code(2, 0x0020)), appendKey(p, code(2, 0x0050)), appendString(p, "");
  appendKey(p, code(2, 0x0077)), appendKey(p, kUndefinedEntry), appendString(p, "9A12"), appendString(p, "SAE:3FFE");
  // Ends with a code text for the same reason as the last row in readCodes: nothing behind it can
  // be tried as a key.
  appendKey(p, code(2, 0x0099)), appendKey(p, code(2, 0x0098)), appendString(p, Tr("Stored")), appendString(p, "B0099");
  for (;;) {
    const auto key = ask(c, core::request::kTroubleCodes, kCodeRows, p);
    if (!key) return false;
    if (*key != 255) return true;
    if (!message(c, Tr("No repair help is stored for the airbag system."), Tr("Repair help"))) return false;
  }
}

// ---- Live data ----------------------------------------------------------------------------------

// Id items in key mode 1 with end paging: two groups of five items; the page buttons at the ends
// of a group switch groups.
bool liveEngine(const DiagChannel& c) {
  Engine engine;
  int group = 0;
  // Indexed by item number minus one, in the order of the cases in Engine::value.
  const DemoKey units[10] = {kRpm,       kKmh,       kDegC,      kDegC,      text(0x40),
                             text(0x41), text(0x42), text(0x41), text(0x43), text(0x44)};
  for (;;) {
    std::vector<DemoLiveItem> items;
    for (int i = 0; i < 5; ++i) {
      // Items count from 1 across both groups: group 1 with i = 4 gives item 10.
      const int n = group * 5 + i + 1;
      items.push_back({item(static_cast<uint8_t>(n)), units[n - 1], engine.value(n)});
    }
    const auto key =
        ask(c, core::request::kLiveData, 0x00,
            LiveDataRequest(true, 1, 0, 0, false, Tr(group ? "Engine data (2/2)" : "Engine data (1/2)"), items));
    if (!key) return false;
    // A posted key is only logged here; the screen acts on the answer alone.
    if (const auto posted = c.takeKey()) c.log("live data: mailbox key " + std::to_string(*posted));
    ++engine.tick;
    switch (*key) {
      case 11: c.log("live data: Back"); return true;
      // With only two groups, next and previous lead to the same place, so both keys just swap 0
      // and 1.
      case 8:
      case 9:
        group = 1 - group;
        c.log("live data: group " + std::to_string(group + 1));
        break;
      case 12:
        // Sets the simulated values back to their start, for example the coolant to 20.
        engine.tick = 0;
        c.log("live data: channel key");
        break;
      default: break;
    }
    pause(c, 40);
  }
}

// Id items in key mode 0 with program paging over 45 items (the ten items of the table, again
// and again); the program sends the page the shell asks for.
bool liveAllItems(const DiagChannel& c) {
  Engine engine;
  constexpr uint16_t kTotal = 45;
  uint16_t first = 0;
  // Size of the first page, sent before the shell has asked for a certain number of rows.
  uint16_t count = 20;
  for (;;) {
    std::vector<DemoLiveItem> items;
    // The smaller bound cuts the last page: from 40 with a count of 20, only the items 40 to 44
    // are sent.
    for (uint16_t i = first; i < std::min<uint16_t>(kTotal, first + count); ++i) {
      // Maps the 45 positions onto the ten known items: position 9 is item 10, position 10 is item
      // 1 again.
      const int n = i % 10 + 1;
      // The unit key can stay empty because key mode 0 leaves it out of the payload.
      items.push_back({item(static_cast<uint8_t>(n)), {}, engine.value(n)});
    }
    std::vector<uint8_t> answer;
    const auto key = ask(c, core::request::kLiveData, 0x01,
                         LiveDataRequest(false, 0, kTotal, first, true, Tr("All items"), items), &answer);
    if (!key) return false;
    c.takeKey();
    ++engine.tick;
    if (*key == 11) return true;
    // Both page keys are handled alike, since the answer names the first item wanted and not a
    // direction.
    if (*key == 14 || *key == 15) {
      first = static_cast<uint16_t>(answer[5] << 8 | answer[6]);
      // At least one row, because a count of 0 would make the next request an empty page.
      count = std::max<uint16_t>(1, answer[8]);
      // A start past the end goes back to the first item; otherwise the loop above would find
      // nothing to send.
      if (first >= kTotal) first = 0;
      c.log("live data: page from " + std::to_string(first));
    }
    pause(c, 40);
  }
}

// Text items: names, values and units sent as texts.
// `count` of the six text items (four: few enough for the shell to record them).
bool liveTextItems(const DiagChannel& c, size_t count, const char* title) {
  Engine engine;
  for (;;) {
    // Built anew for each refresh because the values move. The degree sign stands in a literal of
    // its own, as the hex escape would otherwise take the C that follows as another hex digit. The
    // gear changes every 20 refreshes: tick 45 gives 1 + 2 = gear 3.
    const std::vector<std::array<std::string, 3>> items{
        {"Engine speed", engine.value(1), "rpm"},
        {"Vehicle speed", engine.value(2), "km/h"},
        {"Oil temperature", engine.fixed(engine.coolant() + 8, 0),
         "\xC2\xB0"
         "C"},
        {"Boost pressure", engine.fixed(100 + engine.rpm() / 20, 0), "kPa"},
        {"Gear", std::to_string(1 + engine.tick / 20 % 5), ""},
        {"Status", engine.tick % 30 < 15 ? "Closed loop" : "Open loop", ""},
    };
    // Copies the first `count` items, so `count` must not exceed the six built above.
    const auto key = ask(c, core::request::kLiveData, 0x80,
                         LiveTextRequest(title, std::vector<std::array<std::string, 3>>(
                                                    items.begin(), items.begin() + static_cast<long>(count))));
    if (!key) return false;
    c.takeKey();
    ++engine.tick;
    if (*key == 11) return true;
    pause(c, 40);
  }
}

// ---- Actuator test -------------------------------------------------------------------------------

bool actuatorPump(const DiagChannel& c) {
  Engine engine;
  // The order fixes the numbers tested below: mailbox keys count the buttons from 1, so Start is
  // 1, Stop is 2 and Back is 4. Number 3 is the disabled cooling fan.
  const std::vector<DemoButton> buttons{{kStart}, {kStop}, {kCoolingFan, true}, {kBack}};
  for (;;) {
    const std::vector<std::array<std::string, 3>> items{
        {"Fuel pump", engine.pumpOn ? "ON" : "OFF", ""},
        {"Fuel pressure", engine.fixed(engine.pumpOn ? 3.5 + 0.05 * std::sin(engine.tick / 3.0) : 0.2, 2), "Bar"},
        {"Battery voltage", engine.value(7), "V"},
    };
    const auto key = ask(c, core::request::kActuatorTest, 0x80,
                         ActuatorRequest("Fuel pump test", buttons, items,
                                         "Start runs the fuel pump, Stop stops it. Back ends the test."));
    if (!key) return false;
    ++engine.tick;
    // In this flow the buttons arrive through the mailbox; the answer itself only shows that the
    // shell is still there. A press changes the pump state that the next request displays.
    if (const auto pressed = c.takeKey()) {
      c.log("actuator: mailbox key " + std::to_string(*pressed));
      if (*pressed == 1) engine.pumpOn = true;
      if (*pressed == 2) engine.pumpOn = false;
      if (*pressed == 4) return true;
    }
    pause(c, 40);
  }
}

// Lets the user pick a button or a row and reports the choice. It needs no pause, since another
// round starts only after the message has been answered.
bool actuatorChoose(const DiagChannel& c) {
  const std::vector<DemoButton> buttons{{kFuelPump}, {kCoolingFan}, {kBack}};
  const std::vector<std::array<std::string, 3>> items{{"Fuel pump relay", "OFF", ""}, {"Cooling fan", "OFF", ""}};
  for (;;) {
    std::vector<uint8_t> answer;
    const auto key =
        ask(c, core::request::kActuatorTest, 0x8F,
            ActuatorRequest("Choose a component", buttons, items, "Choose the component to test."), &answer);
    if (!key) return false;
    c.log("actuator wait: answer " + std::to_string(*key));
    // The answer counts buttons from 0, unlike the mailbox keys in actuatorPump, so Back as the
    // third button is 2.
    if (*key == 2) return true;
    const std::string which =
        *key == 255 ? "row " + std::to_string(answer[6] << 8 | answer[7]) : "button " + std::to_string(*key);
    if (!message(c, "You chose " + which + ".", "Actuator test")) return false;
  }
}

// ---- Special function and progress -------------------------------------------------------------

bool serviceReset(const DiagChannel& c) {
  // Three stages: a question, a running bar that can be cancelled, and a closing screen. The
  // button list changes with each stage, so an answer must be read against the list that was sent
  // with it.
  const std::vector<DemoButton> startCancel{{kStart}, {kCancel}};
  const std::vector<DemoLiveItem> noRows;
  const auto first =
      ask(c, core::request::kSpecialFunction, kWaitMode,
          SpecialFunctionRequest("Service reset", startCancel, noRows,
                                 "Reset the service interval? Switch the ignition on, engine off.", 0, 100, 0));
  if (!first) return false;
  c.log("service reset: answer " + std::to_string(*first));
  // 0 is Start. Everything else ends the function without a reset and returns to the menu.
  if (*first != 0) return true;
  Engine engine;
  const std::vector<DemoButton> running{{kReset, true}, {kCancel}};
  // Steps of 5 with both ends included make 21 requests.
  for (int percent = 0; percent <= 100; percent += 5) {
    const std::vector<DemoLiveItem> rows{{item(1), {}, "0"}, {item(7), {}, engine.value(7)}};
    const auto key = ask(c, core::request::kSpecialFunction, 0x00,
                         SpecialFunctionRequest("Service reset", running, rows, "Resetting the service interval ...", 0,
                                                100, static_cast<int16_t>(percent)));
    if (!key) return false;
    ++engine.tick;
    // 1 is Cancel, the second button of `running`; the first is disabled during the reset.
    if (*key == 1) {
      c.log("service reset: cancelled at " + std::to_string(percent));
      return message(c, "The service reset was cancelled.", "Service reset");
    }
    pause(c, 60);
  }
  c.log("service reset: 100 %");
  const std::vector<DemoButton> done{{kContinue}, {kCancel}};
  // Either button ends the function, so the answer is only logged.
  const auto last = ask(c, core::request::kSpecialFunction, kWaitMode,
                        SpecialFunctionRequest("Service reset", done, {{item(7), {}, engine.value(7)}},
                                               "The service interval has been reset.", 0, 100, 100));
  if (!last) return false;
  c.log("service reset: done, answer " + std::to_string(*last));
  return true;
}

bool progress(const DiagChannel& c) {
  for (int percent = 0; percent <= 100; percent += 2) {
    const auto key = ask(c, core::request::kProgress, 0,
                         ProgressRequest(static_cast<uint8_t>(percent), "Erasing the adaptation values ...", ""));
    if (!key) return false;
    // This screen reports a cancel as 2, not as 1 like the reset above.
    if (*key == 2) {
      c.log("progress: cancelled at " + std::to_string(percent));
      return message(c, "Stopped at " + std::to_string(percent) + " %.", "Progress");
    }
    pause(c, 60);
  }
  c.log("progress: 100 %");
  return message(c, "The adaptation values have been erased.", "Progress");
}

}  // namespace

// Row layout: six key bytes, the status, and a code text only where there is one. The count is cut
// to 16 bits, so a list must stay below 65536 entries.
std::vector<uint8_t> TroubleCodeRequest(const std::string& title, const std::vector<DemoCodeEntry>& entries) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(entries.size()));
  appendString(p, title);
  for (const auto& e : entries) {
    appendKey(p, e.code);
    appendString(p, e.status);
    // Left out altogether when empty, not sent as an empty text. The row for P0420 in readCodes is
    // thus just 00 00 00 00 04 20 00, and the next key follows directly.
    if (!e.codeText.empty()) appendString(p, e.codeText);
  }
  return p;
}

std::vector<uint8_t> LiveDataRequest(bool endPaging, uint8_t keyMode, uint16_t total, uint16_t first,
                                     bool programPaging, const std::string& title,
                                     const std::vector<DemoLiveItem>& items) {
  std::vector<uint8_t> p;
  p.push_back(endPaging ? 1 : 0);
  p.push_back(keyMode);
  // Counts the items in this payload, which with program paging is one page and not the total.
  appendU16(p, static_cast<uint16_t>(items.size()));
  // Nothing in the payload tells whether these four bytes are there. The flag of the request has
  // to agree: liveAllItems sends them with flag 0x01, liveEngine leaves them out with 0x00.
  if (programPaging) appendU16(p, total), appendU16(p, first);
  appendString(p, "");
  appendString(p, title);
  for (const auto& i : items) {
    appendKey(p, i.key);
    // Must follow the key mode sent above, since it makes each item six bytes longer.
    if (keyMode == 1) appendKey(p, i.unitKey);
    appendString(p, i.value);
  }
  return p;
}

std::vector<uint8_t> LiveTextRequest(const std::string& title, const std::vector<std::array<std::string, 3>>& items) {
  // The two zero bytes stand where LiveDataRequest puts its paging and key mode, so the count
  // begins at the same offset.
  std::vector<uint8_t> p{0, 0};
  appendU16(p, static_cast<uint16_t>(items.size()));
  appendString(p, "");
  appendString(p, title);
  for (const auto& i : items)
    for (const auto& s : i) appendString(p, s);
  return p;
}

std::vector<uint8_t> ActuatorRequest(const std::string& title, const std::vector<DemoButton>& buttons,
                                     const std::vector<std::array<std::string, 3>>& textItems,
                                     const std::string& help) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(buttons.size()));
  appendString(p, title);
  // The comma joins both calls into one loop body; as two statements, the state byte would be left
  // outside the loop. Disabled is sent as 2, enabled as 0.
  for (const auto& b : buttons) appendKey(p, b.key), p.push_back(b.disabled ? 2 : 0);
  p.push_back(0);
  appendU16(p, static_cast<uint16_t>(textItems.size()));
  for (const auto& i : textItems)
    for (const auto& s : i) appendString(p, s);
  appendString(p, help);
  return p;
}

// Begins like ActuatorRequest up to the row count, then differs: the rows are a key and a value,
// and the bar's range and position come last.
std::vector<uint8_t> SpecialFunctionRequest(const std::string& title, const std::vector<DemoButton>& buttons,
                                            const std::vector<DemoLiveItem>& rows, const std::string& message,
                                            uint16_t low, uint16_t high, int16_t position) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(buttons.size()));
  appendString(p, title);
  for (const auto& b : buttons) appendKey(p, b.key), p.push_back(b.disabled ? 2 : 0);
  p.push_back(0);
  appendU16(p, static_cast<uint16_t>(rows.size()));
  // The unit key of a row is not sent, which is why callers leave it empty.
  for (const auto& r : rows) appendKey(p, r.key), appendString(p, r.value);
  appendString(p, message);
  // The cast keeps the bits of a negative position: -1 goes out as FF FF.
  appendU16(p, low), appendU16(p, high), appendU16(p, static_cast<uint16_t>(position));
  return p;
}

// The position is a single byte and the message comes before the title, the reverse of the other
// builders.
std::vector<uint8_t> ProgressRequest(uint8_t position, const std::string& message, const std::string& title) {
  std::vector<uint8_t> p{position};
  appendString(p, message);
  appendString(p, title);
  return p;
}

bool DiagnosticScreens(const DiagChannel& c) {
  std::vector<std::string> items;
  for (const char* english :
       {"Read trouble codes", "Read trouble codes (airbag, two tables)", "Live data: engine", "Live data: all items",
        "Live data: text items", "Actuator test: fuel pump", "Actuator test: choose", "Service reset",
        "Erase adaptation (progress)", "Live data: four items"})
    items.push_back(Tr(english));
  for (;;) {
    const auto choice = menu(c, Tr("Diagnostic screens"), items);
    if (!choice) return false;
    if (*choice == kMenuBack) return true;
    bool alive = true;
    // The case numbers follow the order of the menu texts above. Row 8, the progress screen, has
    // no case and runs through default, as would a number outside the list.
    switch (*choice) {
      case 0: alive = readCodes(c); break;
      case 1: alive = readBodyCodes(c); break;
      case 2: alive = liveEngine(c); break;
      case 3: alive = liveAllItems(c); break;
      case 4: alive = liveTextItems(c, 6, "Engine (text items)"); break;
      case 5: alive = actuatorPump(c); break;
      case 6: alive = actuatorChoose(c); break;
      case 7: alive = serviceReset(c); break;
      case 9: alive = liveTextItems(c, 4, "Engine (four items)"); break;
      default: alive = progress(c); break;
    }
    if (!alive) return false;
  }
}

void ClearCodes() {
  g_codesCleared = true;
  // Only the file's existence counts later, not its text. A failed write is not reported; the
  // clearing then holds for this run alone.
  if (!g_clearedMarker.empty()) std::ofstream(g_clearedMarker) << "cleared\n";
}

void StartCodesState(const std::string& markerFile) {
  g_clearedMarker = markerFile;
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be checked counts as not
  // there.
  g_codesCleared = !markerFile.empty() && std::filesystem::exists(markerFile, ec);
  // Removed as soon as it is seen, while the flag stays set for the rest of this run. Another
  // ClearCodes writes the file again.
  if (g_codesCleared) std::filesystem::remove(markerFile, ec);
}

bool CodesCleared() { return g_codesCleared; }

}  // namespace torqwin::demo
