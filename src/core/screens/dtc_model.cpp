/*
 * Turns a trouble-code request into rows of code, text and status, shows them in the list and
 * passes them to the session record and the report printer. LoadRequest() reads the layout, count
 * and title, then lets one of two parsers fill rows_ and columns_: one takes finished strings from
 * the request, the other looks keys up in a vehicle database. FillList() and Report() depend on
 * both fields, so they come after parsing. List row i is rows_[i], and ChooseRow() answers with
 * that same index.
 */
#include "core/screens/dtc_model.h"

#include <algorithm>
#include <cstdio>

#include "core/common/request_codes.h"
#include "core/screens/screen_items.h"
#include "core/state/session_event.h"
#include "core/vehicledata/vehicle_data_context.h"
#include "core/vehicledata/vehicle_db_file.h"
#include "platform/paths.h"

namespace torqwin::core {
namespace {

constexpr uint8_t kTableNameBlock = 0xFE;
// As a description key this marks an entry without a database description; its raw text follows in
// the request.
constexpr ItemKey kUndefinedEntryKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
constexpr std::string_view kMarker = "3FFE";

// Folds ASCII letters only, so the result does not depend on the locale and other bytes must match
// exactly.
bool ContainsNoCase(std::string_view text, std::string_view needle) {
  const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return up(a) == up(b);
  });
  return it != text.end();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Uses the last two bytes of the key: 01 and 23 give "0123".
std::string HexCode(const ItemKey& key) {
  char out[8];
  std::snprintf(out, sizeof out, "%02X%02X", key[4], key[5]);
  return out;
}

}  // namespace

DtcModel::DtcModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder, std::string undefinedText)
    : answer_(channel), list_(list), decoder_(std::move(decoder)), undefined_(std::move(undefinedText)) {
  if (undefined_.empty()) undefined_ = kUndefinedCodeFallback;
}

// Accepts a string that begins with P, C, B, U or N as it is; SAE:P0123 gives P0123. Anything else
// is no code text, which lets ReadCodeText() put the bytes back.
std::optional<std::string> DtcModel::CodeText(std::string_view s) {
  if (s.empty()) return std::nullopt;
  if (std::string_view("PCBUN").find(s.front()) != std::string_view::npos) return std::string(s);
  const size_t sae = s.find("SAE:");
  if (sae != std::string_view::npos) return std::string(s.substr(std::min<size_t>(4, s.size())));
  return std::nullopt;
}

// A code text holding the marker is replaced by one built from the raw text. The top two bits of
// its first byte choose the letter: "1234" starts with 0x12, 0x12 >> 6 is 0, so the result is
// "P1234". Raw text that does not start with two hex digits is returned unchanged.
std::string DtcModel::RebuildMarkedCode(std::string_view codeText, std::string_view rawText) {
  if (!ContainsNoCase(codeText, kMarker)) return std::string(codeText);
  if (rawText.size() < 2 || HexDigit(rawText[0]) < 0 || HexDigit(rawText[1]) < 0) return std::string(rawText);
  const int byte = HexDigit(rawText[0]) * 16 + HexDigit(rawText[1]);
  static constexpr char kLetters[] = {'P', 'C', 'B', 'U'};
  return std::string(1, kLetters[(byte >> 6) & 3]) + std::string(rawText);
}

std::optional<std::string> DtcModel::ReadCodeText(ByteReader& reader) {
  // Taken only when it is a code text; otherwise nothing is consumed.
  const size_t at = reader.Position();
  if (reader.AtEnd()) return std::nullopt;
  const auto s = reader.ReadCString();
  const auto text = s ? CodeText(*s) : std::nullopt;
  if (!text) {
    reader.Seek(at);
    return std::nullopt;
  }
  return DecodeWith(decoder_, *text);
}

// The limit is checked on the stored bytes, before decoding. The dots are added after decoding
// because they are not stored text.
std::string DtcModel::RecordText(std::string_view stored) const {
  if (stored.size() <= kDtcMaxRecordText) return DecodeWith(decoder_, stored);
  return DecodeWith(decoder_, CutStoredText(stored, kDtcCutText)) + "...";
}

void DtcModel::LoadRequest() {
  answer_.Arm();
  rows_.clear();
  tableName_.clear();
  databaseOpen_ = false;
  auto buffer = PayloadSpan(answer_.Buffer());
  layout_ = buffer.size() > 3 ? buffer[3] : 0;
  ByteReader reader(buffer, kAnswerPayloadOffset);
  const uint16_t count = reader.ReadU16be().value_or(0);
  const auto title = reader.ReadCString();
  title_ = title ? DecodeWith(decoder_, *title) : std::string();
  if (TextLayout())
    ParseTextRows(reader, count);
  else
    ParseCodeRows(reader, count);
  FillList();
  SessionEvent codes = MakeSessionEvent(SessionEventKind::Codes, request::kTroubleCodes, title_);
  codes.codes.reserve(rows_.size());
  // Copies rather than moves: rows_ is still needed by Rows() and ChooseRow().
  for (const Row& row : rows_) codes.codes.push_back({row.code, row.text, row.status});
  answer_.NotifySession(std::move(codes));
}

// Each row is three strings. When the data ends inside a row, the strings read so far are kept as
// the last row.
void DtcModel::ParseTextRows(ByteReader& reader, uint16_t count) {
  bool status = false;
  for (int i = 0; i < count && rows_.size() < MultiList::kMaxRows; ++i) {
    Row row;
    const auto code = reader.ReadCString();
    const auto text = code ? reader.ReadCString() : std::nullopt;
    const auto state = text ? reader.ReadCString() : std::nullopt;
    if (!code) break;
    row.code = DecodeWith(decoder_, *code);
    if (text) row.text = DecodeWith(decoder_, *text);
    if (state) row.status = DecodeWith(decoder_, *state);
    status = status || (state && !state->empty());
    rows_.push_back(std::move(row));
    if (!state) break;
  }
  columns_ = status ? 3 : 2;
}

// Reads rows of six-byte keys. With a table name block each row has a code key and a description
// key; without it one key leads to a record holding both code and text.
void DtcModel::ParseCodeRows(ByteReader& reader, uint16_t count) {
  columns_ = 2;
  const size_t blockAt = reader.Position();
  const auto marker = reader.ReadU8();
  bool twoKey = false;
  if (marker && *marker == kTableNameBlock && reader.Skip(1)) {
    const auto name = reader.ReadCString();
    tableName_ = name ? std::string(*name) : std::string();
    twoKey = true;
  } else {
    // The byte was not a block marker but the start of the first key, so it has to be read again.
    reader.Seek(blockAt);
  }
  const std::string language = GetVehicleDataLanguage();
  VehicleDbFile db;
  // For table ABC and language EN this opens ABC_EN.dat, otherwise EN_DTC.DB.
  databaseOpen_ = db.OpenByName(twoKey ? tableName_ + "_" + language + ".dat" : language + "_DTC.DB");
  if (!databaseOpen_) return;  // the title and an empty table

  bool status = false;
  for (int i = 0; i < count; ++i) {
    const auto code = ReadItemKey(reader);
    const auto descKey = code && twoKey ? ReadItemKey(reader) : std::nullopt;
    if (!code || (twoKey && !descKey)) break;
    Row row;
    // Such an entry carries a raw string and an optional code text but no status string, so it
    // must leave the loop before the status is read.
    if (twoKey && *descKey == kUndefinedEntryKey) {
      const auto raw = reader.ReadCString();
      if (!raw) break;
      const auto codeText = ReadCodeText(reader);
      const std::string rawText = DecodeWith(decoder_, *raw);
      row.code = codeText ? RebuildMarkedCode(*codeText, rawText) : rawText;
      row.text = undefined_;
      status = true;  // an undefined entry counts as a status
      // Rows beyond the limit are still parsed but not stored.
      if (rows_.size() < MultiList::kMaxRows) rows_.push_back(std::move(row));
      continue;
    }
    const auto state = reader.ReadCString();
    if (!state) break;
    if (!state->empty()) {
      row.status = DecodeWith(decoder_, *state);
      status = true;
    }
    const auto codeText = ReadCodeText(reader);
    const auto record = db.Lookup(*code);
    const bool found = !record.empty();
    if (found) {
      // With two keys the record supplies only the code and the text comes from the description
      // record below; with one key, field 0 is the code and field 1 the text.
      row.code = twoKey ? RecordText(StoredString(record[0])) : DecodeWith(decoder_, StoredString(record[0]));
      if (!twoKey) {
        row.text =
            record.size() > 1 && !StoredString(record[1]).empty() ? RecordText(StoredString(record[1])) : undefined_;
      }
    } else {
      // Without a record the code text sent with the row is preferred; the hex form of the key is
      // the last resort.
      row.code = codeText ? *codeText : HexCode(*code);
      row.text = undefined_;
    }
    if (twoKey) {
      const auto description = db.Lookup(*descKey);
      if (!description.empty()) {
        row.text = RecordText(StoredString(description[0]));
      } else {
        row.text = undefined_;
        // Without a description the code text from the request also replaces a code found in the
        // database.
        if (codeText) row.code = *codeText;
      }
    } else {
      // The next six bytes are tried as a key: when they are no code and this row had no code
      // text, one more string and an optional code text stand there and are skipped.
      ByteReader peek = reader;
      const auto next = ReadItemKey(peek);
      if ((!next || db.Lookup(*next).empty()) && !codeText) {
        if (reader.ReadCString()) ReadCodeText(reader);
      }
    }
    if (rows_.size() < MultiList::kMaxRows) rows_.push_back(std::move(row));
  }
  db.Close();
  // The status column appears as soon as one row needs it; rows without a status leave that cell
  // empty.
  columns_ = status ? 3 : 2;
  // Only the presence of the help table is checked; ChooseRow() refuses picks without it.
  helpTable_ = platform::FileExists(platform::ResolvePath(VehicleDbFile::TablePath(language + "_DTC_H.db")));
}

void DtcModel::FillList() {
  list_.Clear();
  list_.SetColumns(columns_);
  list_.SetMultipleSelection(false);
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!list_.AddRow()) break;
    const int r = static_cast<int>(i);
    if (!rows_[i].code.empty()) list_.SetCellText(r, 0, rows_[i].code);
    if (!rows_[i].text.empty()) list_.SetCellText(r, 1, rows_[i].text);
    if (columns_ > 2 && !rows_[i].status.empty()) list_.SetCellText(r, 2, rows_[i].status);
  }
}

// For a width of 500 this gives 100, 250 and 150, or 100 and 400 without a status column.
std::vector<int> DtcModel::ColumnWidths(int w) const {
  if (columns_ == 3) return {w / 5, w / 10 + 2 * w / 5, 2 * w / 5 - w / 10};
  return {w / 5, 4 * w / 5};
}

std::vector<std::vector<std::string>> DtcModel::Rows() const {
  std::vector<std::vector<std::string>> out;
  for (const Row& r : rows_) {
    if (columns_ == 3)
      out.push_back({r.code, r.text, r.status});
    else
      out.push_back({r.code, r.text});
  }
  return out;
}

ReportContent DtcModel::Report() const {
  ReportContent report;
  report.title = "DTC";
  // Headings come from the list and their number from columns_, as in Rows(), so headings and
  // cells match.
  for (int c = 0; c < columns_; ++c) report.headings.push_back(list_.HeaderText(c));
  report.rows = Rows();
  return report;
}

// False without a printer, after a cancelled dialog and after a failure alike.
bool DtcModel::Print() { return printer_ && printer_->PrintReport(Report()) == ReportResult::Done; }

bool DtcModel::SavePdf() { return printer_ && printer_->SaveReportPdf(Report(), nullptr) == ReportResult::Done; }

bool DtcModel::Back() { return answer_.SendByte(kDtcKeyBack); }

bool DtcModel::ChooseRow(int row) {
  if (!helpTable_ || row < 0 || row >= static_cast<int>(rows_.size())) return false;
  // Same answer form as a key press, with the row index added at offset 6, high byte first.
  return answer_.Send([row](ByteWriter& w) {
    ScreenAnswer::WriteByteAnswer(w, kDtcKeyRow);
    w.Seek(6);
    w.WriteU16be(static_cast<uint16_t>(row));
  });
}

}  // namespace torqwin::core
