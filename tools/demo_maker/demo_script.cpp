/*
 * Plays a whole diagnosis against the shell, one request and one answer at a time. RunDemo opens
 * it, lets the start answer set the text language and the directory for the cleared-codes state,
 * then loops over the main menu until the user confirms the end. Session builds the payloads,
 * sends them and reads the user's choice from fixed bytes of the answer. An empty optional or a
 * false result means that the shell has gone; the screen functions hand it up until RunDemo
 * returns 1.
 */
#include "demo_script.h"

#include <chrono>
#include <thread>

#include "core/common/request_codes.h"
#include "demo_diag_screens.h"
#include "demo_info_screens.h"
#include "demo_texts.h"

namespace torqwin::demo {
namespace {

// High byte first, whatever the machine's own byte order: 0x0102 goes out as 01 02.
void appendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void appendString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// The same 16 bits as the -1 that the menus pass as their first selection. It has to be tested
// before a choice is used as an index.
constexpr uint16_t kBack = 0xFFFF;
constexpr uint16_t kPrintBit = 0x0040;
constexpr uint16_t kHelpBit = 0x0080;

// Holds references only, so the transport and the log passed in must outlive it. RunDemo's own
// parameters do, and gallery and systemMenu borrow its one Session.
class Session {
 public:
  Session(const Transport& send, const Log& log) : send_(send), log_(log) {}

  // A menu; the chosen index, kBack, or nothing when the shell has gone.
  std::optional<uint16_t> menu(const std::string& title, const std::vector<std::string>& items, int16_t selection) {
    const auto answer = send_(core::request::kMenu, MenuRequest(selection, 0, title, items), 0);
    if (!answer || answer->size() < 8) return std::nullopt;
    const uint16_t item = static_cast<uint16_t>((*answer)[4] << 8 | (*answer)[5]);
    // The modulo keeps the name lookup inside the list whatever index came back; the caller gets
    // the index unreduced. The list must have at least one item, or this would divide by zero.
    log_("menu \"" + title + "\": " + (item == kBack ? std::string("Back") : items.at(item % items.size())));
    return item;
  }
  // A message; the answer byte, or nothing when the shell has gone.
  std::optional<uint8_t> message(uint16_t type, const std::string& text, const std::string& title = "") {
    const auto answer = send_(core::request::kMessageScreen, MessageRequest(type, text, title), 0);
    if (!answer || answer->size() < 5) return std::nullopt;
    // 0xFF3F drops the bits 0x40 and 0x80, so type 3 with Print and Help (0xC3) is logged as plain
    // 3.
    log_("message type " + std::to_string(type & 0xFF3F) + ": answer " + std::to_string((*answer)[4]));
    return (*answer)[4];
  }
  bool modal(const std::string& text) {
    std::vector<uint8_t> p{0, 0};
    appendString(p, text);
    return send_(core::request::kModalMessage, p, 0).has_value();
  }
  bool raw(uint8_t code, const std::vector<uint8_t>& payload) { return send_(code, payload, 0).has_value(); }
  // The start of diagnosis; its answer names the user's language, which the program's texts follow.
  auto start(const std::vector<uint8_t>& payload) {
    auto answer = send_(core::request::kStartOfDiagnosis, payload, 0);
    // The language has to be set before the first Tr call, because Tr returns finished strings:
    // menu items already fetched would stay in the old language.
    if (answer) SetDemoLanguage(LanguageOfStartAnswer(*answer));
    return answer;
  }

 private:
  const Transport& send_;
  const Log& log_;
};

// What the gallery shows for each message type.
struct GalleryEntry {
  const char* label;
  uint16_t type;
  const char* text;
};

const GalleryEntry kGallery[] = {
    {"Type 1: OK", 1, "The module answered. Press OK to continue."},
    {"Type 2: Cancel", 2, "A long operation is running.\nPress Cancel to stop it."},
    {"Type 3: OK / Cancel", 3, "Switch the ignition on, then press OK."},
    {"Type 4: Yes / No", 4, "Do you want to save the adaptation values?"},
    {"Type 5: Yes / No / Cancel", 5, "Write the new coding to the module?"},
    {"Type 6: Retry / Cancel", 6, "No answer from the module. Check the connector and retry."},
    {"Type 7: Abort / Retry / Ignore", 7, "The checksum of block 3 does not match."},
    {"Type 8: Ignore / Abort", 8, "The battery voltage is low (11.6 V)."},
    {"Type 22: Next / Cancel", 22, "Step 1 of 3: open the bonnet."},
    {"Type 23: Previous / Next / Cancel", 23, "Step 2 of 3: locate the diagnostic socket."},
    {"Type 25: Previous / Finish", 25, "Step 3 of 3: all done."},
    {"Type 3 with Print and Help", 3 | kPrintBit | kHelpBit,
     "Print and Help buttons answer nothing; OK and Cancel answer as usual."},
};

// Returns false when the shell has gone.
bool gallery(Session& s) {
  // The table rows come first, then three entries that need their own handling. With the twelve
  // rows of kGallery these are choices 12, 13 and 14, told apart below by their distance from the
  // table size.
  std::vector<std::string> items;
  for (const auto& e : kGallery) items.emplace_back(e.label);
  items.emplace_back("Type 0: information only");
  items.emplace_back("Type 9: acknowledged notice");
  items.emplace_back("Modal message box (request 101)");
  int16_t selection = -1;
  for (;;) {
    const auto choice = s.menu("Message gallery", items, selection);
    if (!choice) return false;
    if (*choice == kBack) return true;
    selection = static_cast<int16_t>(*choice);
    const size_t gallerySize = std::size(kGallery);
    if (*choice < gallerySize) {
      const GalleryEntry& e = kGallery[*choice];
      const auto answer = s.message(e.type, e.text, e.label);
      if (!answer) return false;
      if (!s.message(1, "The screen answered " + std::to_string(*answer) + ".", "Answer")) return false;
    } else if (*choice == gallerySize) {
      // Type 0 is answered at once; a second message follows so that the first stays readable
      // only as long as the program needs.
      if (!s.message(0, "Reading the fault memory ...", "Information")) return false;
      if (!s.message(1, "The fault memory has been read.", "Information")) return false;
    } else if (*choice == gallerySize + 1) {
      // Type 9 is answered at once with what its OK button holds: 1 once the user has pressed it.
      // The button keeps the value of earlier messages, so a type 0 clears it first; then the
      // program asks again until the answer is 1.
      if (!s.message(0, "Switch the ignition off, then press OK.", "Acknowledge")) return false;
      for (;;) {
        const auto answer = s.message(9, "Switch the ignition off, then press OK.", "Acknowledge");
        if (!answer) return false;
        if (*answer == 1) break;
        // Limits an unanswered notice to at most five requests a second instead of a busy loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      if (!s.message(1, "Thank you: the notice was acknowledged.", "Acknowledge")) return false;
    } else {
      if (!s.modal("This message box stands over the current screen.")) return false;
    }
  }
}

// The `system` name is both the menu title and, compared with a translated text, the test for the
// engine module, so it has to come from Tr in the same language.
bool systemMenu(Session& s, const std::string& system) {
  const std::vector<std::string> functions{Tr("Read trouble codes"), Tr("Clear trouble codes"),
                                           Tr("ECU identification"), Tr("Adaptation reset")};
  int16_t selection = -1;
  for (;;) {
    const auto choice = s.menu(system, functions, selection);
    if (!choice) return false;
    if (*choice == kBack) return true;
    selection = static_cast<int16_t>(*choice);
    std::optional<uint8_t> answer;
    switch (*choice) {
      case 0: answer = s.message(1, Tr("No trouble codes are stored in this module."), Tr("Read trouble codes")); break;
      case 1:
        answer = s.message(4, Tr("Clear all trouble codes of this module?"), Tr("Clear trouble codes"));
        // Answer 3 is taken as consent, as it is for ending the diagnosis in RunDemo; with another
        // answer nothing is cleared and the menu returns.
        if (answer && *answer == 3) {
          // The engine's codes, read from "Diagnostic screens", are then those left after a repair.
          if (system == Tr("Engine control module")) ClearCodes();
          answer = s.message(1, Tr("The trouble codes have been cleared."), Tr("Clear trouble codes"));
        }
        break;
      case 2:
        answer = s.message(1 | kPrintBit,
                           Tr("Part number: 04E 906 027 JT\nSoftware version: 4125\nHardware version: H13\n"
                              "Coding: 0000072"),
                           Tr("ECU identification"));
        break;
      default:
        answer = s.message(22, Tr("The adaptation values will be reset. Make sure the engine is off."),
                           Tr("Adaptation reset"));
        // Reusing `answer` lets the single check after the switch catch a shell lost in the first
        // or in the second message. Only answer 9 leads on to the second one.
        if (answer && *answer == 9)
          answer = s.message(25, Tr("The adaptation values have been reset."), Tr("Adaptation reset"));
        break;
    }
    if (!answer) return false;
  }
}

}  // namespace

// A selection of -1 is sent as FF FF. The item count precedes the strings, and only position tells
// them apart: the title first, then exactly that many items.
std::vector<uint8_t> MenuRequest(int16_t selection, uint16_t firstItem, const std::string& title,
                                 const std::vector<std::string>& items) {
  std::vector<uint8_t> p;
  appendU16(p, static_cast<uint16_t>(selection));
  appendU16(p, firstItem);
  appendU16(p, static_cast<uint16_t>(items.size()));
  appendString(p, title);
  for (const auto& item : items) appendString(p, item);
  return p;
}

// The text goes before the title, the reverse of a menu's order. Type 1, text "OK" and no title
// give 00 01 4F 4B 00 00.
std::vector<uint8_t> MessageRequest(uint16_t typeWord, const std::string& text, const std::string& title) {
  std::vector<uint8_t> p;
  appendU16(p, typeWord);
  appendString(p, text);
  appendString(p, title);
  return p;
}

int RunDemo(const Transport& send, const Log& log, const FlagTransport& sendFlag, const KeyReader& takeKey,
            bool flood) {
  Session s(send, log);
  std::vector<uint8_t> start;
  appendString(start, "DEMO");
  appendString(start, "1.01");
  appendString(start, "0");
  const auto started = s.start(start);
  if (!started) return 1;
  log("start of diagnosis answered");
  if (DemoLanguage() != "EN") log("texts in " + DemoLanguage());
  // The answer starts with the vehicle data directory: a clearing of the trouble codes is kept
  // there for the next run.
  std::string directory;
  // Copied into a string before the next request goes out, because the answer is only a view that
  // does not own its bytes.
  for (size_t i = 4; i < started->size() && (*started)[i] != 0; ++i) directory += static_cast<char>((*started)[i]);
  StartCodesState(directory.empty() ? std::string() : directory + "/DEMO_CODES_CLEARED");
  if (CodesCleared()) log("trouble codes were cleared in the last run");

  std::vector<std::string> systems{
      Tr("Engine control module"), Tr("Anti-lock braking system"),      Tr("Airbag (SRS)"),
      Tr("Message gallery"),       Tr("Input and information screens"), Tr("End diagnosis")};
  const bool diagScreens = sendFlag && takeKey;
  if (diagScreens) systems.insert(systems.end() - 1, Tr("Diagnostic screens"));
  // With the extra item the list has 7 entries and this is 5, just before End diagnosis. Without
  // it this is 6, one past the last index, which no listed item can match. Indices 3 and 4 hold
  // either way.
  const size_t diagScreensItem = diagScreens ? systems.size() - 2 : systems.size();
  int16_t selection = -1;
  for (;;) {
    const auto choice = s.menu("", systems, selection);
    if (!choice) return 1;
    bool alive = true;
    // Back on the main menu is treated as End diagnosis. This comes before `selection` is updated,
    // so a refused end reopens the menu on the earlier item.
    if (*choice == kBack || *choice == systems.size() - 1) {
      const auto answer = s.message(4, Tr("End the diagnosis of this vehicle?"), "Demo Motors");
      if (!answer) return 1;
      if (*answer == 3) break;
      continue;
    }
    selection = static_cast<int16_t>(*choice);
    if (*choice == 3)
      alive = gallery(s);
    else if (*choice == 4)
      alive = MoreScreens(send, log);
    else if (*choice == diagScreensItem)
      alive = DiagnosticScreens({sendFlag, takeKey, log, flood});
    else
      alive = systemMenu(s, systems[*choice]);
    if (!alive) return 1;
  }
  if (!s.raw(core::request::kEndOfDiagnosis, {})) return 1;
  log("end of diagnosis");
  return 0;
}

}  // namespace torqwin::demo
