#include "core/lookup/trouble_code_lookup.h"

#include <cctype>
#include <set>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/lookup/text_fold.h"
#include "core/settings/settings_catalogue.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace torqwin::core {
namespace {

std::string Trimmed(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// True for an empty text as well, so callers check the length first.
bool AllHex(std::string_view s) {
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsSystemLetter(char c) { return c == 'P' || c == 'C' || c == 'B' || c == 'U' || c == 'N'; }

// A record string up to its first zero byte.
std::string CString(const std::string& s) { return s.substr(0, s.find('\0')); }

// Database text of a table in `language`, as UTF-8; invalid bytes become U+FFFD so that a
// damaged text still shows.
std::string Decode(const std::string& bytes, int encoding, const std::string& language) {
  const std::string charset = encoding == 1 ? platform::CodePageCharset(CResAPI::GetCodePage(language)) : "UTF-8";
  // When the conversion fails, each byte from 0x80 up is replaced by its own U+FFFD, including
  // those of characters that were valid; only the ASCII part stays readable.
  if (auto text = platform::ToUtf8(bytes, charset)) return *text;
  std::string out;
  for (unsigned char c : bytes) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string("\xEF\xBF\xBD");
  return out;
}

// The code matches when it starts with `code` and nothing alphanumeric follows ("P0101" finds
// "P0101" and "P0101-00", not "P01011").
bool CodeStartsWith(std::string_view folded, std::string_view code) {
  // substr shortens itself to the text, so a text shorter than the code fails here and the index
  // below stays in range.
  if (folded.substr(0, code.size()) != code) return false;
  return folded.size() == code.size() || !std::isalnum(static_cast<unsigned char>(folded[code.size()]));
}

// Restores the process-wide vehicle data values when the load ends.
class VehicleDataValues {
 public:
  // The current values are copied at construction, so the object must exist before the first
  // setter is called. The destructor puts them back on every way out of the scope, exceptions
  // included.
  VehicleDataValues()
      : directory_(GetVehicleDataDirectory()), language_(GetVehicleDataLanguage()), version_(GetExpectedDbVersion()) {}
  ~VehicleDataValues() {
    SetVehicleDataDirectory(directory_);
    SetVehicleDataLanguage(language_);
    SetExpectedDbVersion(version_);
  }
  VehicleDataValues(const VehicleDataValues&) = delete;
  VehicleDataValues& operator=(const VehicleDataValues&) = delete;

 private:
  std::string directory_;
  std::string language_;
  double version_;
};

}  // namespace

// The length and hexadecimal tests run on the trimmed, upper-case text. Hexadecimal letters count
// as digits, so "p00af" is a Code query and "00af" a Digits query, while "p010" has four
// characters but a P that is not hexadecimal and is searched as a word.
TroubleCodeQuery ParseTroubleCodeQuery(std::string_view query) {
  TroubleCodeQuery q;
  const std::string t = UpperAscii(Trimmed(query));
  if (t.empty()) return q;
  if (t.size() == 5 && IsSystemLetter(t[0]) && AllHex(std::string_view(t).substr(1))) {
    q.kind = TroubleCodeQuery::Kind::Code;
    q.code = t;
  } else if (t.size() == 4 && AllHex(t)) {
    q.kind = TroubleCodeQuery::Kind::Digits;
    q.code = t;
  } else {
    q.kind = TroubleCodeQuery::Kind::Words;
    q.words = FoldedWords(query);
  }
  return q;
}

size_t TroubleCodeIndex::Load(const Options& options) {
  tables_.clear();
  rows_.clear();
  const std::string programFolder =
      options.programFolder.empty() ? platform::GetProgramFolder() : options.programFolder;
  const SettingsStore* store = options.settings ? options.settings : &Settings();
  const int encoding =
      options.dbTextEncoding >= 0 ? options.dbTextEncoding : settings::Get(settings::kDbFormat, *store);

  VehicleDataValues restore;
  SetExpectedDbVersion(options.expectedVersion);
  std::set<std::string> seenFolders;
  VehicleCatalogue catalogue(store);
  for (const std::string& language : DiscoverLanguages(programFolder)) {
    CatalogueOptions catalogueOptions;
    catalogueOptions.programFolder = programFolder;
    catalogueOptions.language = language;
    catalogueOptions.discoverLanguages = [](const std::string&, int) { return std::vector<std::string>(); };
    catalogue.SetOptions(catalogueOptions);
    catalogue.ClearCatalogue();
    catalogue.BuildRegionGroups();
    catalogue.ScanVehicles();
    for (int slot = 0; slot < kCategorySlotCount; ++slot) {
      for (size_t v = 0; v < catalogue.VehicleCount(slot); ++v) {
        const VEHICLE_LIST_ITEM* vehicle = catalogue.Vehicle(slot, v);
        if (!seenFolders.insert(vehicle->languageFolder).second) continue;
        SetVehicleDataDirectory(vehicle->languageFolder);
        SetVehicleDataLanguage(language);
        VehicleDbFile db;
        if (!db.OpenByType(VehicleDbFile::kTroubleCodes)) continue;
        TroubleCodeTable table;
        table.make = vehicle->make;
        table.makeName = vehicle->names.empty() ? vehicle->make : vehicle->names.front().name;
        table.language = language;
        table.folder = vehicle->languageFolder;
        for (uint32_t i = 0; i < db.EntryCount(); ++i) {
          // A count beyond the file ends where the index does (the header is outside input).
          const auto entry = db.EntryAt(i);
          if (!entry) break;
          if (entry->strings.empty()) continue;
          Indexed indexed;
          indexed.row.make = table.make;
          indexed.row.makeName = table.makeName;
          indexed.row.language = language;
          indexed.row.code = Trimmed(Decode(CString(entry->strings[0]), encoding, language));
          if (entry->strings.size() > 1)
            indexed.row.description = Decode(CString(entry->strings[1]), encoding, language);
          indexed.foldedCode = UpperAscii(indexed.row.code);
          indexed.folded = FoldCase(indexed.row.code + " " + indexed.row.description);
          rows_.push_back(std::move(indexed));
          ++table.codes;
        }
        tables_.push_back(std::move(table));
      }
    }
  }
  return rows_.size();
}

std::vector<TroubleCodeRow> TroubleCodeIndex::Search(std::string_view query, size_t limit, bool* truncated) const {
  std::vector<TroubleCodeRow> out;
  if (truncated) *truncated = false;
  const TroubleCodeQuery q = ParseTroubleCodeQuery(query);
  if (q.kind == TroubleCodeQuery::Kind::Invalid) return out;
  for (const Indexed& r : rows_) {
    bool match = false;
    switch (q.kind) {
      case TroubleCodeQuery::Kind::Code: match = CodeStartsWith(r.foldedCode, q.code); break;
      // For "0101" and a stored "P0101-00" the first test fails on "P010"; the second drops the P,
      // finds "0101" at the start and accepts the "-" after it.
      case TroubleCodeQuery::Kind::Digits:
        // The digits of a code of any system, or a table that stores the digits alone.
        match =
            CodeStartsWith(r.foldedCode, q.code) || (!r.foldedCode.empty() && IsSystemLetter(r.foldedCode[0]) &&
                                                     CodeStartsWith(std::string_view(r.foldedCode).substr(1), q.code));
        break;
      case TroubleCodeQuery::Kind::Words: match = ContainsAllWords(r.folded, q.words); break;
      default: break;
    }
    if (!match) continue;
    // Checked only after a further match is found, so exactly `limit` matches leave `truncated`
    // false and one more sets it. With a limit of 0 the result is empty and `truncated` tells
    // whether anything matched.
    if (out.size() == limit) {
      if (truncated) *truncated = true;
      break;
    }
    out.push_back(r.row);
  }
  return out;
}

}  // namespace torqwin::core
