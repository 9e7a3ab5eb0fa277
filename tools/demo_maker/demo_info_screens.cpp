/*
 * Runs a menu of input and information screens over a transport and builds the byte payloads they
 * send. MoreScreens loops over the menu; each choice calls a function that sends its request
 * through Screens, reads the answer at fixed byte positions and mostly reports the result in a
 * message. The quick test and the state screen send their request again and again with a pause, so
 * their content moves on. False means that no answer came and ends the menu, true returns to it.
 * Choices that outlast one visit live in MoreScreens and are passed in by reference.
 */
#include "demo_info_screens.h"

#include <chrono>
#include <thread>

#include "core/common/request_codes.h"

namespace torqwin::demo {
namespace {

// High byte first, matching u16At, which reads the answers.
void appendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
// A text ends at its first zero byte, so it must not contain one; an empty text is sent as that
// byte alone.
void appendString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
// Joins two bytes, high one first: 01 2C gives 300. Both at and at + 1 have to lie inside b.
uint16_t u16At(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

constexpr uint16_t kMenuBack = 0xFFFF;
constexpr uint8_t kFlagKeepOpen = 0xFF;      // file selection: no answer at once
constexpr uint8_t kFlagSingleSelection = 1;  // multiple selection: one row with a marker
// Screens that are answered at once are polled; the pause only paces the refresh.
constexpr auto kPollPause = std::chrono::milliseconds(300);

// Bundles the transport and the log for the screen functions. It holds references only, so both
// objects must outlive it; MoreScreens keeps it as a local for the length of its own call.
class Screens {
 public:
  Screens(const Transport& send, const Log& log) : send_(send), log_(log) {}

  // Hands back a view of the answer and not a copy. The screen functions therefore take what they
  // need from it before they send the next request, including the one inside tell.
  std::optional<std::span<const uint8_t>> raw(uint8_t code, const std::vector<uint8_t>& payload, uint8_t flag = 0) {
    return send_(code, payload, flag);
  }
  // `selection` is the row passed on to the menu request; MoreScreens starts with -1 and then
  // gives the last choice. The chosen row stands in answer bytes 4 and 5.
  std::optional<uint16_t> menu(const std::string& title, const std::vector<std::string>& items, int16_t selection) {
    const auto answer = raw(core::request::kMenu, MenuRequest(selection, 0, title, items));
    if (!answer) return std::nullopt;
    return u16At(*answer, 4);
  }
  // A message with OK; false when the shell has gone.
  bool tell(const std::string& text, const std::string& title) {
    log_(title + ": " + text);
    return raw(core::request::kMessageScreen, MessageRequest(1, text, title)).has_value();
  }
  const Log& log() const { return log_; }

 private:
  const Transport& send_;
  const Log& log_;
};

// ---- Input (70) --------------------------------------------------------------------------------

bool input(Screens& s, const std::string& title, const std::string& prompt, char type, const std::string& initial,
           const std::string& min = "", const std::string& max = "") {
  const auto answer = s.raw(core::request::kInput, InputRequest(prompt, title, initial, type, min, max));
  if (!answer) return false;
  const auto& b = *answer;
  // Counted from the start of the answer, not from the start of the text: a length of 8 leaves
  // bytes 5, 6 and 7 for three characters.
  const size_t length = u16At(b, 0);
  std::string text;
  // Stops at whichever comes first: the stated length, the real end of the answer or a zero byte.
  // A wrong length thus cannot lead past the buffer.
  for (size_t i = 5; i < length && i < b.size() && b[i] != 0; ++i) text.push_back(static_cast<char>(b[i]));
  // 1 means OK. On Back the text is reported as well, since the answer carries the field's content
  // either way.
  if (b[4] == 1) return s.tell("The screen answered OK with \"" + text + "\".", title);
  return s.tell("The screen answered Back; the field held \"" + text + "\".", title);
}

// ---- Multiple and single selection (40) --------------------------------------------------------

const std::vector<std::string> kOptions{"Air conditioning", "Cruise control", "Xenon headlights", "Parking sensors",
                                        "Sunroof",          "Heated seats",   "Navigation",       "Rain sensor",
                                        "Tow bar",          "Alarm system",   "Keyless entry",    "Start-stop system"};

// Changes `fitted` only after OK. The same list goes out as the preselection at the next visit, so
// the ticks are remembered.
bool multipleSelection(Screens& s, std::vector<bool>& fitted) {
  const auto answer =
      s.raw(core::request::kMultipleSelection, MultiSelectRequest(0, "Options fitted", kOptions, fitted, 4,
                                                                  "Select up to four options fitted to this vehicle."));
  if (!answer) return false;
  const auto& b = *answer;
  if (b[4] != 1) return s.tell("The selection was left with Back; nothing changed.", "Options fitted");
  std::string chosen;
  for (size_t i = 0; i < kOptions.size(); ++i) {
    // One bit per option from byte 7 on, highest bit first. Option 9 is in byte 7 + 1 = 8 and is
    // shifted down by 7 - 1 = 6. MultiSelectRequest packs the preselection in the same order.
    fitted[i] = (b[7 + i / 8] >> (7 - i % 8)) & 1;
    if (fitted[i]) chosen += "\n- " + kOptions[i];
  }
  return s.tell(chosen.empty() ? "No option is selected." : "Options now fitted:" + chosen, "Options fitted");
}

// The row number is what singleSelection stores, so a new engine belongs at the end, or the start
// value in MoreScreens has to move with it.
const std::vector<std::string> kEngines{"CAXA 1.4 TSI 90 kW",  "CBZB 1.2 TSI 77 kW",  "CFHC 2.0 TDI 103 kW",
                                        "CJSA 1.8 TSI 132 kW", "CZEA 1.4 TSI 110 kW", "DADA 1.5 TSI 110 kW"};

bool singleSelection(Screens& s, int& engine) {
  std::vector<bool> marked(kEngines.size(), false);
  // A negative number means that no engine is set yet; no row is then marked.
  if (engine >= 0) marked[static_cast<size_t>(engine)] = true;
  const auto answer = s.raw(core::request::kMultipleSelection,
                            MultiSelectRequest(0, "Engine code", kEngines, marked, 1, ""), kFlagSingleSelection);
  if (!answer) return false;
  const auto& b = *answer;
  // This answer is read one byte earlier than that of the multiple selection: the OK mark is byte
  // 3, and the row follows in bytes 4 and 5.
  if (b[3] != 1) return s.tell("The engine code was left with Back; it stays as it was.", "Engine code");
  // The remainder keeps the stored row inside the list, so the lookup below and the marker at the
  // next visit stay in range: with six engines, 7 becomes 1.
  engine = u16At(b, 4) % static_cast<int>(kEngines.size());
  return s.tell("Engine code set to " + kEngines[static_cast<size_t>(engine)] + ".", "Engine code");
}

// ---- File selection (160) ----------------------------------------------------------------------

bool fileSelection(Screens& s, bool empty) {
  // The names are kept here because the answer returns only a row number.
  const std::vector<std::string> names =
      empty ? std::vector<std::string>{}
            : std::vector<std::string>{"REC_2026_03_01.TXT", "REC_2026_03_14.TXT", "REC_2026_04_02.TXT",
                                       "REC_2026_05_20.TXT", "REC_2026_06_11.TXT"};
  // Without rows the screen answers at once; with rows byte 3 keeps it open either way.
  const auto answer = s.raw(core::request::kFileSelection,
                            FileSelectRequest("Stored recordings", names, empty ? "" : "Choose a recording to replay."),
                            empty ? 0 : kFlagKeepOpen);
  if (!answer) return false;
  // For the empty list any answer will do, and returning here also keeps the remainder below from
  // dividing by zero.
  if (empty) return s.tell("No recordings are stored: the empty list was answered at once.", "Stored recordings");
  const auto& b = *answer;
  if (b[4] != 1) return s.tell("No recording was chosen.", "Stored recordings");
  // The row is a single byte here, unlike the two-byte rows of the other lists.
  return s.tell("Replaying " + names[b[5] % names.size()] + ".", "Stored recordings");
}

// ---- Information table (50) --------------------------------------------------------------------

bool ecuIdentification(Screens& s) {
  const std::vector<std::pair<std::string, std::string>> rows{{"Part number", "04E 906 027 JT"},
                                                              {"Software version", "4125"},
                                                              {"Hardware version", "H13"},
                                                              {"Coding", "0000072"},
                                                              {"Serial number", "VWZ7Z0L3012345"},
                                                              {"VIN", "WVWZZZAUZKW012345"},
                                                              {"Workshop code", "00079 / 1234"},
                                                              {"Programming date", "2019-06-27"},
                                                              {"Engine code", "CZEA"},
                                                              {"Immobiliser", "Active"}};
  // Sent once and not refreshed. The screen has a single way out, so the answer is only logged.
  const auto answer = s.raw(core::request::kInformationTable, InfoTableRequest("ECU identification", rows));
  if (!answer) return false;
  s.log()("information table: Back answered " + std::to_string((*answer)[4]));
  return true;
}

// ---- Quick test (100) --------------------------------------------------------------------------

bool quickTest(Screens& s) {
  // The results are fixed from the start; the test is played by uncovering one more of them per
  // round.
  const std::vector<std::pair<std::string, std::string>> results{{"Engine control module", "2 trouble codes"},
                                                                 {"Transmission", "OK"},
                                                                 {"ABS / ESP", "OK"},
                                                                 {"Airbag", "1 trouble code"},
                                                                 {"Instrument cluster", "OK"},
                                                                 {"Climate control", "OK"},
                                                                 {"Central electrics", "OK"},
                                                                 {"Parking aid", "Not fitted"}};
  // Number of finished rows and at the same time the index of the row being checked. With 2 the
  // first two rows show their result, ABS / ESP shows "Checking ..." while running, and the rest
  // show a dash.
  size_t done = 0;
  bool running = true;
  std::string status = "running";
  for (;;) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (size_t i = 0; i < results.size(); ++i)
      rows.emplace_back(results[i].first, i < done ? results[i].second : (i == done && running ? "Checking ..." : "-"));
    // Once all rows are done the title says complete, whatever the toggle was last set to.
    const std::string title = "Quick test: " + (done == results.size() ? std::string("complete") : status);
    const auto answer = s.raw(core::request::kQuickTest, QuickTestRequest(title, 1, rows));
    if (!answer) return false;
    const auto& b = *answer;
    switch (b[4]) {
      case 2: s.log()("quick test: Back"); return true;
      // Stop only freezes the count. Answer 29 sets it going again, and the same row is taken up
      // where it was left.
      case 1:
        running = false;
        status = "stopped";
        break;
      case 29:
        running = true;
        status = "running";
        break;
      case 13: {
        // The remainder guards the lookup in results against a row outside the list.
        const size_t row = u16At(b, 5) % results.size();
        const std::string result = row < done ? results[row].second : "not checked yet";
        if (!s.tell(results[row].first + ": " + result + ".", "Quick test")) return false;
        running = true;  // the screen comes back with its toggle reading "Stop"
        status = "running";
        break;
      }
      default: break;
    }
    // Reached after every answer that does not leave the screen, also one without a key. One row
    // per round with at least 300 ms between them makes the eight rows take 2.4 seconds or more.
    if (running && done < results.size()) ++done;
    std::this_thread::sleep_for(kPollPause);
  }
}

// ---- Picture (90) ------------------------------------------------------------------------------

bool picture(Screens& s) {
  // In the order of the three points sent below, because the answer names a point only by its
  // index.
  const std::vector<std::string> parts{"battery", "air filter", "coolant reservoir"};
  const auto answer =
      s.raw(core::request::kPicture, PictureRequest(3, kDemoPicture, "Engine bay", {{15, 25}, {50, 45}, {80, 70}}));
  if (!answer) return false;
  const uint8_t value = (*answer)[4];
  // The top bit marks a point and the low seven bits are its index: 0x81 is point 1, the air
  // filter. Values below 0x80 are the buttons, with 1 for OK.
  if (value >= 0x80) return s.tell("You pointed at the " + parts[(value & 0x7F) % parts.size()] + ".", "Engine bay");
  return s.tell(value == 1 ? "OK pressed on the picture." : "Cancel pressed on the picture.", "Engine bay");
}

// ---- State screen (120) ------------------------------------------------------------------------

bool stateScreen(Screens& s) {
  // The layouts shown in turn. Only 5 comes with the table and the page text; 8 takes the last
  // action into its long first text.
  const uint16_t layouts[] = {5, 12, 8};
  size_t layout = 0;
  uint16_t first = 0;
  bool running = false;
  std::string last = "No action yet.";
  constexpr uint16_t kItems = 25;
  constexpr uint16_t kPage = 10;
  // The count only makes the values move; the loop ends through Done or a missing answer.
  for (int tick = 0;; ++tick) {
    // Start and Stop are never enabled together: `running` switches between them. The answers 16
    // to 19 stand for these four buttons in this order.
    const std::vector<StateButtonSpec> buttons{
        {"Start", !running}, {"Stop", running}, {"Next layout", true}, {"Done", true}};
    StateTableSpec table;
    // The full number of items, although at most ten rows are sent, so that the screen can tell
    // how far it may page.
    table.total = kItems;
    table.first = first;
    // The first test cuts the last page: from item 20 only the five rows 20 to 24 remain.
    for (uint16_t i = first; i < kItems && i < first + kPage; ++i) {
      // While running, the value stays between 800 and 999 and differs by row and round: i = 1 at
      // tick 2 gives 800 + 63 = 863. When idle it is 0.
      const int value = running ? 800 + (i * 37 + tick * 13) % 200 : 0;
      table.rows.push_back({"Injector " + std::to_string(i + 1), "us", std::to_string(value)});
    }
    const std::string pageText = "Page " + std::to_string(first / kPage + 1) + " of 3";
    const std::vector<std::string> texts{
        layouts[layout] == 8 ? "Injector test\n\nThe test drives each injector in turn. " + last : "Injector test",
        running ? "Running" : "Idle", last, layouts[layout] == 5 ? pageText : ""};
    const auto answer =
        s.raw(core::request::kStateScreen,
              StateRequest(layouts[layout], "Injector test", texts, buttons, layouts[layout] == 5 ? &table : nullptr));
    if (!answer) return false;
    const auto& b = *answer;
    const uint8_t action = b[4];
    switch (action) {
      case 14:
      case 15:
        // Held to the last item, so the table keeps at least one row even when a start beyond the
        // end is asked for.
        first = std::min<uint16_t>(u16At(b, 5), kItems - 1);
        // Items are shown counting from 1, so a start of 10 is reported as item 11. The row count
        // in byte 8 is only reported; the page stays at ten rows.
        last = std::string(action == 14 ? "Page down" : "Page up") + ": the screen asked for item " +
               std::to_string(first + 1) + " (" + std::to_string(b[8]) + " rows).";
        break;
      case 16:
        running = true;
        last = "Start pressed.";
        break;
      case 17:
        running = false;
        last = "Stop pressed.";
        break;
      case 18:
        // Wraps from 8 back to 5. The page start and the running state are kept, so the table
        // comes back as it was left.
        layout = (layout + 1) % std::size(layouts);
        last = "Layout " + std::to_string(layouts[layout]) + ".";
        break;
      case 19: s.log()("state screen: Done"); return true;
      case 20: last = "The value field was clicked."; break;
      default: break;
    }
    // 255 is left out, so that refreshes answered with it do not fill the log.
    if (action != 255) s.log()("state screen: action " + std::to_string(action));
    std::this_thread::sleep_for(kPollPause);
  }
}

}  // namespace

// The prompt goes before the title, while input() takes them the other way round. Without limits,
// min and max are still sent as empty texts, so the field count does not change.
std::vector<uint8_t> InputRequest(const std::string& prompt, const std::string& title, const std::string& initial,
                                  char type, const std::string& min, const std::string& max) {
  std::vector<uint8_t> p;
  appendString(p, prompt);
  appendString(p, title);
  appendString(p, initial);
  p.push_back(static_cast<uint8_t>(type));
  p.push_back(0);
  appendString(p, min);
  appendString(p, max);
  return p;
}

std::vector<uint8_t> MultiSelectRequest(uint16_t firstRow, const std::string& title,
                                        const std::vector<std::string>& items, const std::vector<bool>& preselected,
                                        uint16_t limit, const std::string& help) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(items.size()));
  appendU16(p, firstRow);
  appendString(p, title);
  for (const auto& item : items) appendString(p, item);
  // Rounded up to whole bytes: twelve items need (12 + 7) / 8 = 2.
  std::vector<uint8_t> bits((items.size() + 7) / 8, 0);
  // `preselected` may be shorter than the list; the items without an entry stay unmarked.
  for (size_t i = 0; i < items.size() && i < preselected.size(); ++i) {
    // Item 0 is the highest bit of the first byte. The start selection of rows 0, 1 and 9 is
    // packed as C0 40.
    if (preselected[i]) bits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  p.insert(p.end(), bits.begin(), bits.end());
  appendU16(p, limit);
  appendString(p, help);
  return p;
}

std::vector<uint8_t> FileSelectRequest(const std::string& title, const std::vector<std::string>& names,
                                       const std::string& help) {
  std::vector<uint8_t> p;
  appendU16(p, 0);  // no function buttons
  appendString(p, title);
  p.push_back(0);  // form byte
  // The count is sent for an empty list too; the help text then follows directly.
  appendU16(p, static_cast<uint16_t>(names.size()));
  for (const auto& name : names) appendString(p, name);
  appendString(p, help);
  return p;
}

std::vector<uint8_t> InfoTableRequest(const std::string& title,
                                      const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(rows.size()));
  appendString(p, title);
  // Two texts per row and one count for the rows, so an empty value must still be sent or the
  // following rows would shift.
  for (const auto& [name, value] : rows) {
    appendString(p, name);
    appendString(p, value);
  }
  return p;
}

std::vector<uint8_t> QuickTestRequest(const std::string& title, uint16_t control,
                                      const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(rows.size()));
  appendString(p, title);
  // Written only for 1 and 2. With any other value the word is missing, and the rows begin right
  // after the title.
  if (control == 1 || control == 2) appendU16(p, control);
  for (const auto& [left, right] : rows) {
    appendString(p, left);
    appendString(p, right);
  }
  return p;
}

std::vector<uint8_t> PictureRequest(uint16_t typeWord, const std::string& file, const std::string& title,
                                    const std::vector<std::pair<uint16_t, uint16_t>>& points) {
  std::vector<uint8_t> p;
  appendU16(p, typeWord);
  appendString(p, file);
  appendString(p, title);
  // One byte for the count, so a picture can carry at most 255 points.
  p.push_back(static_cast<uint8_t>(points.size()));
  for (const auto& [x, y] : points) {
    appendU16(p, x);
    appendU16(p, y);
  }
  return p;
}

std::vector<uint8_t> StateRequest(uint16_t layout, const std::string& title, const std::vector<std::string>& texts,
                                  const std::vector<StateButtonSpec>& buttons, const StateTableSpec* table) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(buttons.size()));
  appendU16(p, layout);
  appendString(p, title);
  // Exactly four texts go out: missing ones are sent empty and further ones are dropped, so the
  // buttons start where they are expected.
  for (size_t i = 0; i < 4; ++i) appendString(p, i < texts.size() ? texts[i] : std::string());
  for (const auto& b : buttons) {
    appendString(p, b.label);
    p.push_back(b.enabled ? 0x04 : 0x00);
  }
  // Only these layouts have a place for a table; elsewhere `table` is ignored. The byte in front
  // says whether one follows, so a null pointer is allowed here.
  if (layout == 3 || layout == 5) {
    p.push_back(table != nullptr ? 1 : 0);
    if (table != nullptr) {
      appendU16(p, static_cast<uint16_t>(table->rows.size()));
      appendU16(p, table->total);
      appendU16(p, table->first);
      for (const auto& row : table->rows) {
        // Rows are filled up or cut to three cells, because no cell count is sent.
        for (size_t c = 0; c < 3; ++c) appendString(p, c < row.size() ? row[c] : std::string());
      }
    }
  }
  return p;
}

bool MoreScreens(const Transport& send, const Log& log) {
  Screens s(send, log);
  const std::vector<std::string> items{
      "Input: number 0-100", "Input: hexadecimal", "Input: letters", "Input: free text",
      "Multiple selection",  "Single selection",   "File list",      "Empty file selection",
      "ECU identification",  "Quick test",         "Picture",        "State screens"};
  std::vector<bool> fitted(kOptions.size(), false);
  // Three options are set at the start, one below the limit of four that multipleSelection sends.
  fitted[0] = fitted[1] = fitted[9] = true;
  int engine = 4;
  int16_t selection = -1;
  for (;;) {
    const auto choice = s.menu("Input and information screens", items, selection);
    if (!choice) return false;
    if (*choice == kMenuBack) return true;
    // Kept for the next menu request, so the menu is sent with the row that was used last.
    selection = static_cast<int16_t>(*choice);
    bool alive = true;
    // The cases follow the order of the menu texts. The last row, the state screens, runs through
    // default together with any number outside the list.
    switch (*choice) {
      case 0:
        // The character tells the field what it accepts: '9' for numbers here, and below 'x' for
        // hexadecimal digits, 'A' for letters and a blank for free text.
        alive = input(s, "Idle speed offset", "Enter a value from 0 to 100 (percent).", '9', "50", "0", "100");
        break;
      case 1: alive = input(s, "Coding", "Enter the coding as hexadecimal digits.", 'x', "7F"); break;
      case 2: alive = input(s, "Workshop", "Enter the workshop initials (letters only).", 'A', "ABC"); break;
      case 3: alive = input(s, "Note", "Enter a note for the diagnosis report.", ' ', ""); break;
      case 4: alive = multipleSelection(s, fitted); break;
      case 5: alive = singleSelection(s, engine); break;
      case 6: alive = fileSelection(s, false); break;
      case 7: alive = fileSelection(s, true); break;
      case 8: alive = ecuIdentification(s); break;
      case 9: alive = quickTest(s); break;
      case 10: alive = picture(s); break;
      default: alive = stateScreen(s); break;
    }
    if (!alive) return false;
  }
}

}  // namespace torqwin::demo
