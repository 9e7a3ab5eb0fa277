/*
 * Turns a request with a flag, two counts, a title, names and a help text into rows of the list,
 * and the user's choice into answer bytes. Activate comes first, then LoadRequest; Click has to
 * choose a row before Ok sends anything, while Back needs no choice. The answerAtOnce_ flag
 * outlives a single request: once a request with rows or a keep-open flag clears it, only Activate
 * sets it again.
 */
#include "core/screens/file_select_model.h"

#include <algorithm>
#include <vector>

#include "core/common/byte_cursor.h"
#include "core/screens/request_text.h"

namespace torqwin::core {
namespace {

constexpr size_t kOffsetFlag = 3;
constexpr size_t kOffsetButtonCount = 4;
constexpr uint8_t kFlagKeepOpen = 0xFF;
constexpr uint8_t kFlagKeepOpenToo = 0x8F;

}  // namespace

FileSelectModel::FileSelectModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder, TextDecoder names)
    : answer_(channel), list_(list), decoder_(std::move(decoder)), names_(std::move(names)) {}

void FileSelectModel::Activate() {
  answer_.Disarm();
  answerAtOnce_ = true;
  list_.Clear();
  list_.SetColumns(1);
  list_.SetAlignment(0);
  list_.SetMultipleSelection(false);
  list_.SetMaxSelection(1);
}

void FileSelectModel::LoadRequest() {
  answer_.Arm();
  answeredAtOnce_ = false;
  okEnabled_ = false;
  help_.clear();
  list_.SetColumns(1);

  ByteReader reader(PayloadSpan(answer_.Buffer()), kOffsetFlag);
  const uint8_t flag = reader.ReadU8().value_or(0);
  const uint16_t buttons = reader.ReadU16be().value_or(0);
  title_ = ReadRequestText(reader, decoder_);
  // The function-button entries and the form byte of the request layout: this screen shows no
  // function buttons.
  reader.Skip(size_t{buttons} * kFunctionButtonEntryBytes + 1);
  const uint16_t wanted = reader.ReadU16be().value_or(0);

  // The list shows 300 names; the names beyond are read past, the help text follows them.
  std::vector<std::string> rows;
  // The announced count may exceed the names present, so the loop also ends with the payload or at
  // a name that cannot be read.
  for (size_t i = 0; i < wanted && !reader.AtEnd(); ++i) {
    const auto name = reader.ReadCString();
    if (!name) break;
    if (rows.size() < static_cast<size_t>(MultiList::kMaxRows))
      rows.push_back(names_ ? names_(*name) : std::string(*name));
  }
  const int count = static_cast<int>(rows.size());
  // Rows are rebuilt only when their number changes; otherwise just the cell texts are
  // overwritten.
  if (list_.RowCount() != count) {
    list_.Clear();
    for (int i = 0; i < count; ++i) list_.AddRow();
  }
  for (int i = 0; i < count; ++i) list_.SetCellText(i, 0, rows[static_cast<size_t>(i)]);

  // Tests the announced count, not the rows read, so a request whose names are cut off still waits
  // for the user.
  if (flag == kFlagKeepOpen || flag == kFlagKeepOpenToo || wanted != 0) answerAtOnce_ = false;
  help_ = ReadRequestText(reader, decoder_);

  if (answerAtOnce_) {
    // Nothing is written: the program finds its own request bytes and the channel is free.
    answer_.Send([](ByteWriter&) {});
    answeredAtOnce_ = true;
  }
}

void FileSelectModel::Click(int row) {
  if (!answer_.Open()) return;
  // selectedRow_ keeps its old value here; Ok cannot send it while okEnabled_ is false.
  if (row < 0 || row >= list_.RowCount()) {
    okEnabled_ = false;
    return;
  }
  list_.ClickRow(row);
  selectedRow_ = row;
  okEnabled_ = true;
}

bool FileSelectModel::Ok() { return OkEnabled() && Send(kFileSelectOk); }
bool FileSelectModel::Back() { return Send(kFileSelectBack); }

bool FileSelectModel::PageUp() {
  const int before = list_.FirstRowOfPage();
  list_.PageUp();
  return list_.FirstRowOfPage() != before;
}

bool FileSelectModel::PageDown() {
  const int before = list_.FirstRowOfPage();
  list_.PageDown();
  return list_.FirstRowOfPage() != before;
}

bool FileSelectModel::Send(uint8_t action) {
  const auto buffer = PayloadSpan(answer_.Buffer());
  if (action == kFileSelectBack) {
    return answer_.Send([](ByteWriter& w) {
      w.WriteU16be(7);
      w.Seek(kAnswerPayloadOffset);
      w.WriteU8(kFileSelectBack);
    });
  }
  // The bits cover as many rows as the request's bytes 4-5 say (its button count).
  ByteReader reader(buffer, kOffsetButtonCount);
  // Read before answer_.Send, because the answer's payload goes over these request bytes.
  const size_t n = reader.ReadU16be().value_or(0);
  // Rounded up to whole bytes and at least one: 10 gives 2 bytes, 0 gives 1.
  std::vector<uint8_t> bits(std::max<size_t>(1, (n + 7) / 8), 0);
  for (size_t i = 0; i < n; ++i) {
    // The highest bit comes first: row 0 is 0x80 of byte 0, row 9 is 0x40 of byte 1.
    if (list_.IsSelected(static_cast<int>(i))) bits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  const int firstRow = list_.FirstRowOfPage();
  return answer_.Send([&](ByteWriter& w) {
    w.WriteU16be(static_cast<uint16_t>(7 + bits.size()));
    w.Seek(kAnswerPayloadOffset);
    w.WriteU8(kFileSelectOk);
    // Row 299, the last the list can hold, goes out as 43.
    w.WriteU8(static_cast<uint8_t>(selectedRow_ % 256));
    w.WriteU8(static_cast<uint8_t>(firstRow % 256));
    w.WriteBytes(bits.data(), bits.size());
  });
}

}  // namespace torqwin::core
