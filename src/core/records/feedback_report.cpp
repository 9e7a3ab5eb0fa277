/*
 * Checks a filled-in complaint form and turns it into the bytes and names that a submission sends.
 * CheckComplaint yields the first failed check, and ComplaintCheckMessage turns that result into
 * the text for the user. ComplaintReportText builds the report through OneLine and CrLfLines; it
 * does not run the checks again, so a caller that wants only valid records must call
 * CheckComplaint first. Nothing is kept between calls.
 */
#include "core/records/feedback_report.h"

#include <random>

#include "core/texts/res_api.h"

namespace torqwin::core {

namespace {

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Words of word characters joined by single separators from `separators`; the text must start
// and end with a word. `needed`, when set, must be among the separators used.
bool JoinedWords(std::string_view text, std::string_view separators, char needed = 0) {
  if (text.empty()) return false;
  // True only right after a word character, so a separator at the start or behind another
  // separator fails. "a.b" passes, ".a" and "a..b" do not, and "a." fails at the final return.
  bool inWord = false;
  bool seenNeeded = needed == 0;
  for (const char c : text) {
    if (IsWordChar(c)) {
      inWord = true;
    } else if (separators.find(c) != std::string_view::npos && inWord) {
      inWord = false;
      if (c == needed) seenNeeded = true;
    } else {
      return false;
    }
  }
  return inWord && seenNeeded;
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string Text(uint32_t id, const char* fallback) {
  std::string t = TextOr(id, fallback);
  const size_t first = t.find_first_not_of(' ');
  const size_t last = t.find_last_not_of(' ');
  // A text of blanks only has no first non-blank; it becomes empty instead of handing npos to
  // substr, which would throw.
  return first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
}

}  // namespace

std::string MakeRecordId(const std::array<uint8_t, 8>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  // Four digits per byte: 0xa7 becomes "00a7", so the 8 bytes fill the 32 reserved characters.
  for (const uint8_t b : bytes) {
    id += "00";
    id += kHex[b >> 4];
    id += kHex[b & 0x0f];
  }
  return id;
}

std::string NewRecordId() {
  std::random_device device;
  std::array<uint8_t, 8> bytes{};
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(device() & 0xff);
  return MakeRecordId(bytes);
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string CrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // Skipping the LF of a CR LF pair keeps it one break: "a\r\nb\rc" becomes "a\r\nb\r\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ComplaintReportText(const ComplaintRecord& r, std::string_view recordId, std::string_view createDate,
                                std::string_view languageCode, std::string_view uiVersion) {
  std::string t;
  auto line = [&t](std::string_view head, std::string_view value) {
    t.append(head);
    t.append(OneLine(value));
    t.append("\r\n");
  };
  t.append("Complaint: \r\n");
  line("Guid : ", recordId);
  line("CreateDate : ", createDate);
  line("SN : ", r.serialNumber);
  line("Subject : ", r.subject);
  line("Email : ", r.email);
  line("VehicleName: ", r.vehicleName);
  line("EngineType: ", r.engineType);
  line("ModelYear: ", r.modelYear);
  line("VIN: ", r.vin);
  line("VehicleModel: ", r.vehicleModel);
  line("OtherInfo: ", r.otherInfo);
  t.append("ComplaintContent Begin : \r\n");
  t.append(CrLfLines(r.content));
  t.append("\r\n ComplaintContent End \r\n");
  line("LanguageRes: ", languageCode);
  line("UIVer: ", uiVersion);
  line("UI Type: ", "Tracmon");
  return t;
}

std::string ComplaintFileName(std::string_view createDate) { return "Complaint" + std::string(createDate) + ".txt"; }

bool ValidEmail(std::string_view email) {
  const size_t at = email.find('@');
  if (at == std::string_view::npos) return false;
  return JoinedWords(email.substr(0, at), "-+.") && JoinedWords(email.substr(at + 1), "-.", '.');
}

bool ValidModelYear(std::string_view year, int currentYear) {
  // Exactly four digits keep value at 9999 or below, so it cannot overflow. With currentYear 2024,
  // "2025" passes and "2026" does not.
  if (year.size() != 4) return false;
  int value = 0;
  for (const char c : year) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1900 && value <= currentYear + 1;
}

ComplaintCheck CheckComplaint(const ComplaintRecord& r, int currentYear) {
  if (Blank(r.subject)) return ComplaintCheck::SubjectMissing;
  if (!ValidEmail(r.email)) return ComplaintCheck::EmailInvalid;
  // Comes before ValidModelYear so that a blank year asks for the missing field instead of
  // reporting an invalid year.
  if (Blank(r.vehicleName) || Blank(r.modelYear) || Blank(r.vehicleModel) || Blank(r.content))
    return ComplaintCheck::StarredMissing;
  if (!ValidModelYear(r.modelYear, currentYear)) return ComplaintCheck::ModelYearInvalid;
  return ComplaintCheck::Ok;
}

std::string ComplaintCheckMessage(ComplaintCheck check) {
  switch (check) {
    case ComplaintCheck::Ok: return {};
    case ComplaintCheck::SubjectMissing:
    case ComplaintCheck::StarredMissing: return Text(kTextFillStarred, "Please fill in all fields marked with *!");
    case ComplaintCheck::EmailInvalid: return Text(kTextEmailLabel, "Email") + " " + Text(kTextInvalid, "Invalid");
    case ComplaintCheck::ModelYearInvalid:
      return Text(kTextModelYearLabel, "Model year *") + " " + Text(kTextInvalid, "Invalid");
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

std::string RemoteFolderName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  // The cast to unsigned below keeps bytes from 0x80 up, so UTF-8 names survive where char is
  // signed.
  for (const char c : name) {
    if (c == '/' || c == '\\')
      out += '_';
    else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
      out += c;
  }
  // Tested after the loop because dropping a control character can leave only dots, and ".." would
  // lead to the parent folder. The search finds nothing in an empty name either, so that becomes
  // "_" too.
  if (out.find_first_not_of('.') == std::string::npos) return "_";
  return out;
}

}  // namespace torqwin::core
