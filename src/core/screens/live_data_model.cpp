#include "core/screens/live_data_model.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/settings/unit_conversion.h"

namespace torqwin::core {

namespace {

constexpr uint8_t kTextItemsNibble = 8;

// When a refresh arrived, for the graphs' time axis.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LiveDataModel::LiveDataModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder, CsvLogger* csv)
    : answer_(channel), keys_(channel), list_(list), decoder_(decoder), csv_(csv), resolver_(decoder) {}

void LiveDataModel::SetGraphGeometry(int listWidth, int listClientHeight) {
  // The lower bound leaves graphs at least 200 - 80 = 120 pixels for their points, even before the
  // view has a sensible width.
  listWidth_ = std::max(listWidth, 200);
  clientHeight_ = std::max(listClientHeight, 0);
}

void LiveDataModel::LoadRequest() {
  answer_.Arm();
  keys_.Pump();
  rebuilt_ = false;
  changed_.clear();
  pagePending_ = false;

  auto buffer = PayloadSpan(answer_.Buffer());
  Request req;
  req.layout = buffer.size() > 3 ? buffer[3] : 0;
  req.programPaging = (req.layout & 0x0F) == 1;
  ByteReader reader(buffer, kAnswerPayloadOffset);
  req.endPaging = reader.ReadU8().value_or(0) == 1;
  req.keyMode = reader.ReadU8().value_or(0);
  req.count = reader.ReadU16be().value_or(0);
  if (req.programPaging) {
    req.total = reader.ReadU16be().value_or(0);
    req.first = reader.ReadU16be().value_or(0);
  }
  req.total = std::max(req.total, req.count);
  request_ = req;

  if (pending_ == kLiveKeyBack || pending_ == kLiveKeyNextPage || pending_ == kLiveKeyPreviousPage) {
    Answer();  // answered with that key only
    return;
  }
  if (req.count == 0) {
    Back();
    Answer();
    return;
  }

  const auto table = reader.ReadCString();
  const std::string tableName = table ? std::string(*table) : std::string();
  const auto title = reader.ReadCString();
  title_ = title ? DecodeWith(decoder_, *title) : std::string();

  // An item takes part while first + its index < 300.
  const int used = std::clamp(kLiveMaxItems - static_cast<int>(req.first), 0, static_cast<int>(req.count));
  const bool textItems = (req.layout >> 4) == kTextItemsNibble;
  if (textItems) {
    const std::vector<TextItemBytes> read = ReadTextItems(reader, used, used);
    std::vector<ResolvedItem> items;
    std::vector<std::string_view> values;  // payload bytes, decoded when a row takes them
    items.reserve(read.size());
    values.reserve(read.size());
    for (const TextItemBytes& text : read) {
      items.push_back(TextItem(DecodeWith(decoder_, text.name), DecodeWith(decoder_, text.unit)));
      values.push_back(text.value);
    }
    if (!RowsShow(items) || unitMode_ != GetUnitMode()) SetRows(std::move(items));
    for (size_t i = 0; i < std::min(values.size(), rows_.size()); ++i)
      SetValue(i, DecodedView(decoder_, values[i], decoded_));
  } else {
    // The values stay payload bytes (views into the display buffer) until a row takes them.
    const IdItems read = ReadIdItems(reader, used, used, req.keyMode);
    const std::vector<ItemKey>& keys = read.keys;
    const std::vector<ItemKey>& unitKeys = read.unitKeys;
    if (rebuild_ || !resolver_.Matches(keys, unitKeys) || rows_.size() != keys.size() || resolver_.Empty()) {
      rebuild_ = false;
      if (!resolver_.Resolve(keys, unitKeys, req.keyMode, tableName)) {
        UpdateButtons();
        Answer();  // the table cannot be opened: the rows are not rebuilt
        return;
      }
      if (!RowsShow(resolver_.Items()) || unitMode_ != GetUnitMode()) SetRows(resolver_.Items());
      rebuilt_ = true;
    }
    for (size_t i = 0; i < std::min(read.values.size(), rows_.size()); ++i)
      SetValue(i, DecodedView(decoder_, read.values[i], decoded_));
  }

  std::vector<std::string> shown;
  if (recording_ || CsvOn()) {
    shown.reserve(rows_.size());
    for (const Row& r : rows_) shown.push_back(r.value);
  }
  if (recording_ && recorder_ && !recorder_->WriteFrame(shown)) StopRecording();
  if (CsvOn()) {
    std::vector<std::string> names, units;
    for (const Row& r : rows_) {
      names.push_back(r.item.name);
      units.push_back(r.unitShown);
    }
    csv_->Append(names, units, shown);
  }
  UpdateButtons();
  Answer();
}

bool LiveDataModel::RowsShow(const std::vector<ResolvedItem>& items) const {
  // The form with both end iterators also compares the lengths, so a different number of items is
  // a mismatch.
  return std::equal(items.begin(), items.end(), rows_.begin(), rows_.end(),
                    [](const ResolvedItem& x, const Row& r) { return x.name == r.item.name && x.unit == r.item.unit; });
}

void LiveDataModel::SetRows(std::vector<ResolvedItem> items) {
  // Other items: a running recording ends with the items it was started for.
  if (recording_) StopRecording();
  rebuilt_ = true;
  // Clearing before resizing gives fresh rows; resizing alone would carry old values and graphs
  // over to other items.
  rows_.clear();
  rows_.resize(items.size());
  unitMode_ = GetUnitMode();
  // With an equal count the list's rows are kept and overwritten in place, which is why the value
  // cell and the extra height are reset below.
  if (list_.RowCount() != static_cast<int>(items.size())) {
    list_.Clear();
    for (size_t i = 0; i < items.size(); ++i) list_.AddRow();
  }
  list_.SetColumns(3);
  for (size_t i = 0; i < items.size(); ++i) {
    Row& row = rows_[i];
    row.item = std::move(items[i]);
    row.unitShown = ConvertUnitName(row.item.unit);
    const int r = static_cast<int>(i);
    list_.SetCellText(r, 0, row.item.name);
    list_.SetCellText(r, 1, "");
    list_.SetCellText(r, 2, row.unitShown);
    list_.SetRowExtraHeight(r, 0);
  }
}

void LiveDataModel::SetValue(size_t i, std::string_view value) {
  // A value in a converted unit is converted again only when its bytes changed; any other is
  // only trimmed and compared as shown. A cell is written only when its shown text changes.
  Row& row = rows_[i];
  std::optional<std::string_view> shown;
  if (!row.item.convertible) {
    shown = ShownValueView(value, row.item, converted_);
  } else if (rebuilt_ || value != row.raw) {
    row.raw.assign(value);
    shown = ShownValueView(row.raw, row.item, converted_);
  }
  if (shown && (rebuilt_ || *shown != row.value)) {
    row.numeric = IsNumericValue(*shown);
    row.value.assign(*shown);
    list_.SetCellText(static_cast<int>(i), 1, row.value);
    changed_.push_back(static_cast<int>(i));
  }
  if (row.graphed) row.graph.AddPoint(row.value, listWidth_, GraphHeightNow(), NowMs());
}

void LiveDataModel::Answer() {
  const Request& req = request_;
  uint16_t first = req.first;
  // The answer has one byte for the count, so a request with 300 items is answered with 255.
  uint8_t count = static_cast<uint8_t>(std::min<int>(req.count, 255));
  if (pending_ == kLiveKeyNextPage || pending_ == kLiveKeyPreviousPage) {
    first = askFirst_;
    count = askCount_;
  }
  const uint8_t key = pending_;
  answer_.Send([&](ByteWriter& w) {
    ScreenAnswer::WriteByteAnswer(w, key);
    if (!req.programPaging) return;
    w.WriteU16be(first);
    w.WriteU8(0);
    w.WriteU8(count);
  });
  if (key == kLiveKeyBack) Leaving();
  // The key is dropped whatever Send returned, so one press is not repeated in later answers.
  pending_ = kLiveKeyNone;
}

void LiveDataModel::UpdateButtons() {
  // During a recording or a page move the buttons keep the state that ToggleRecording or Page gave
  // them.
  if (recording_ || pagePending_) return;
  const Request& req = request_;
  buttons_.channelShown = req.endPaging;
  buttons_.channel = req.endPaging;
  if (req.endPaging) {
    // Both directions stay enabled at the list's edges, because there Page sends
    // kLiveKeyBeforeFirst or kLiveKeyAfterLast.
    buttons_.pageUp = buttons_.pageDown = true;
  } else if (req.programPaging) {
    buttons_.pageUp = req.first > 0;
    // The item limit counts as the end too: first 280, count 20 and total 400 give 300 < 300, so
    // there is no further page.
    buttons_.pageDown = req.first + req.count < std::min<int>(req.total, kLiveMaxItems);
  } else {
    buttons_.pageUp = !list_.IsFirstPage();
    buttons_.pageDown = !list_.IsLastPage();
  }
  buttons_.back = true;
  buttons_.print = printer_ != nullptr;
  buttons_.play = recorder_ != nullptr;
  buttons_.record = recorder_ != nullptr;
  buttons_.wave = true;
}

void LiveDataModel::StopAllGraphs() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].graphed) continue;
    rows_[i].graphed = false;
    rows_[i].graph.Reset();
    list_.SetRowExtraHeight(static_cast<int>(i), 0);
  }
}

// Goes further than Leave: it also drops the rows, the resolved keys and the page history.
void LiveDataModel::Leaving() {
  resolver_.Clear();
  rows_.clear();
  list_.Clear();
  pageStack_.clear();
  keys_.Clear();
}

void LiveDataModel::Back() {
  // The rows stay visible until the next request, when Answer sends this key and calls Leaving.
  pending_ = kLiveKeyBack;
  StopAllGraphs();
  if (recording_) StopRecording();
}

// Chooses one of three moves. At the list's edge with end paging, a key tells the program; with
// end paging elsewhere, or without program paging, the list pages by itself; otherwise the program
// is asked for another range through askFirst_ and askCount_. Each move ends with a mailbox key.
KeyMailboxQueue::Result LiveDataModel::Page(bool down) {
  pagePending_ = true;
  buttons_.pageUp = buttons_.pageDown = false;
  const Request& req = request_;
  const bool atEdge = down ? list_.IsLastPage() : list_.IsFirstPage();
  if (req.endPaging && atEdge) {
    pending_ = down ? kLiveKeyAfterLast : kLiveKeyBeforeFirst;
    list_.Select(MultiList::kClearSelection);
    StopAllGraphs();
  } else if (req.endPaging || !req.programPaging) {
    if (down)
      list_.PageDown();
    else
      list_.PageUp();
  } else if (down) {
    pending_ = kLiveKeyNextPage;
    // Remembers the range being left, so that paging up returns to exactly that first item and
    // count.
    pageStack_.emplace_back(req.first, req.count);
    // The step is capped at kLivePageRows: from first 40, a count of 20 and a count of 50 both ask
    // for 60.
    askFirst_ = static_cast<uint16_t>(req.first + std::min<int>(req.count, kLivePageRows));
    askCount_ = kLivePageRows;
  } else {
    pending_ = kLiveKeyPreviousPage;
    if (!pageStack_.empty()) {
      askFirst_ = pageStack_.back().first;
      askCount_ = static_cast<uint8_t>(std::min<int>(pageStack_.back().second, 255));
      pageStack_.pop_back();
    } else {
      // Without history the step is a full page back, stopped at 0: first 15 asks for 0.
      askFirst_ = static_cast<uint16_t>(std::max(0, req.first - kLivePageRows));
      askCount_ = kLivePageRows;
    }
  }
  resolver_.Clear();  // the next id request is rebuilt in full
  return keys_.Press(down ? kMailboxPageDown : kMailboxPageUp);
}

KeyMailboxQueue::Result LiveDataModel::PageUp() { return Page(false); }
KeyMailboxQueue::Result LiveDataModel::PageDown() { return Page(true); }

ReportContent LiveDataModel::Report() const {
  ReportContent report;
  report.title = "Live Data";
  report.headings = {list_.HeaderText(0), list_.HeaderText(1), list_.HeaderText(2)};
  report.rows = Rows();
  return report;
}

bool LiveDataModel::Print(std::vector<ReportPicture> graphs) { return Report(false, std::move(graphs)); }

bool LiveDataModel::SavePdf(std::vector<ReportPicture> graphs) { return Report(true, std::move(graphs)); }

bool LiveDataModel::Report(bool pdf, std::vector<ReportPicture> graphs) {
  if (!printer_) return false;
  ReportContent content = Report();
  content.pictures = std::move(graphs);
  const ReportResult result = pdf ? printer_->SaveReportPdf(content, nullptr) : printer_->PrintReport(content);
  return result == ReportResult::Done;
}

void LiveDataModel::Home() {
  // Leave resets pending_, so unlike Back no key is left for a later answer.
  Leave();
  Leaving();
}

void LiveDataModel::ChooseSignals() {
  pending_ = kLiveKeyChannel;
  list_.Select(MultiList::kClearSelection);
  StopAllGraphs();
}

bool LiveDataModel::OpenRecordings() {
  if (!recorder_ || recording_) return false;
  recorder_->OpenRecordings();
  return true;
}

bool LiveDataModel::ToggleGraph() {
  const int row = list_.SelectedRow();
  if (row < 0 || row >= RowCount()) return false;
  Row& r = rows_[static_cast<size_t>(row)];
  r.graphed = !r.graphed;
  r.graph.Reset();
  if (r.graphed && !r.value.empty()) r.graph.AddPoint(r.value, listWidth_, GraphHeightNow(), NowMs());
  list_.SetRowExtraHeight(row, r.graphed ? GraphHeightNow() : 0);
  return r.graphed;
}

LiveDataModel::RecordResult LiveDataModel::ToggleRecording() {
  if (!recorder_) return RecordResult::Unavailable;
  if (recording_) {
    StopRecording();
    return RecordResult::Stopped;
  }
  if (list_.RowCount() > kLiveMaxRecordedRows) return RecordResult::TooMany;
  std::vector<ILiveRecorder::Signal> channels;
  for (const Row& r : rows_) channels.push_back({r.item.name, r.unitShown});
  if (!recorder_->Start(channels)) return RecordResult::Failed;
  recording_ = true;
  buttons_.back = buttons_.pageUp = buttons_.pageDown = buttons_.print = buttons_.channel = false;
  buttons_.play = buttons_.wave = false;
  return RecordResult::Started;
}

void LiveDataModel::StopRecording() {
  if (!recording_) return;
  // Must come before UpdateButtons, which does nothing while recording_ is set.
  recording_ = false;
  if (recorder_) recorder_->Stop();
  UpdateButtons();
}

std::string LiveDataModel::ToggleCsv() {
  if (!csv_) return {};
  if (csv_->On()) return csv_->Stop();
  csv_->Start();
  return {};
}

// Keeps the rows and the resolved keys. The file name returned when CSV logging stops is dropped
// here; ToggleCsv hands it to its caller.
void LiveDataModel::Leave() {
  if (recording_) StopRecording();
  if (CsvOn()) csv_->Stop();
  StopAllGraphs();
  keys_.Clear();
  pending_ = kLiveKeyNone;
}

void LiveDataModel::SelectRow(int row) { list_.ClickRow(row); }

const InlineGraph* LiveDataModel::Graph(int row) const {
  if (row < 0 || row >= RowCount() || !rows_[static_cast<size_t>(row)].graphed) return nullptr;
  // The pointer leads into rows_ and is valid only until SetRows or Leaving clears them.
  return &rows_[static_cast<size_t>(row)].graph;
}

bool LiveDataModel::IsGraphed(int row) const { return Graph(row) != nullptr; }

bool LiveDataModel::IsNumeric(int row) const {
  return row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)].numeric;
}

std::vector<std::vector<std::string>> LiveDataModel::Rows() const {
  std::vector<std::vector<std::string>> out;
  for (const Row& r : rows_) out.push_back({r.item.name, r.value, r.unitShown});
  return out;
}

}  // namespace torqwin::core
