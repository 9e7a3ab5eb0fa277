/*
 * Reads name and value pairs from a request into a two-column list and reports values that look
 * like a VIN to the session. Activate prepares the columns, LoadRequest arms the answer and fills
 * the rows, and Back ends the request with one byte.
 */
#include "core/screens/info_table_model.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/common/byte_cursor.h"
#include "core/common/request_codes.h"
#include "core/screens/request_text.h"
#include "core/state/session_event.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetCount = 4;

}  // namespace

InfoTableModel::InfoTableModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder)
    : answer_(channel), list_(list), decoder_(std::move(decoder)) {}

void InfoTableModel::Activate() {
  answer_.Disarm();
  list_.SetColumns(2);
  list_.SetAlignment(0);
  list_.SetMultipleSelection(false);
  list_.SetMaxSelection(1);
}

void InfoTableModel::LoadRequest() {
  answer_.Arm();
  ByteReader reader(PayloadSpan(answer_.Buffer()), kOffsetCount);
  // A wide counter: a count of 256 or more ends, and the list shows its 300 rows.
  const int wanted = std::min<int>(reader.ReadU16be().value_or(0), MultiList::kMaxRows);
  title_ = ReadRequestText(reader, decoder_);

  // The pairs are collected first, so the list is resized to the rows really present rather than
  // to the announced count.
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < wanted && !reader.AtEnd(); ++i) {
    std::string name = ReadRequestText(reader, decoder_);
    // A payload that ends after a name still gives a row, with an empty value.
    std::string value = reader.AtEnd() ? std::string() : ReadRequestText(reader, decoder_);
    rows.emplace_back(std::move(name), std::move(value));
  }
  const int count = static_cast<int>(rows.size());
  if (list_.RowCount() != count) {
    list_.Clear();
    for (int i = 0; i < count; ++i) list_.AddRow();
  }
  for (int i = 0; i < count; ++i) {
    list_.SetCellText(i, 0, rows[static_cast<size_t>(i)].first);
    list_.SetCellText(i, 1, rows[static_cast<size_t>(i)].second);
  }
  // A value that looks like a VIN names the vehicle in the record of the diagnosis.
  for (const auto& [name, value] : rows) {
    // Runs on every load and for each matching row, so one table can send several events; the
    // row's name goes along with the trimmed value.
    if (LooksLikeVin(value))
      answer_.NotifySession(
          MakeSessionEvent(SessionEventKind::Vin, request::kInformationTable, std::string(TrimmedVin(value)), name));
  }
}

bool InfoTableModel::Back() {
  // The selection is cleared even when the answer has already been sent.
  list_.ClearPageSelection();
  return answer_.SendByte(kInfoTableBack);
}

}  // namespace torqwin::core
