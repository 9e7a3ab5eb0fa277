// The live-data screen (request 20): name, value and unit of the items the diagnostic program
// sends in a loop. Every request is answered at once with the user's last action (the pending
// key). Items come as texts or as 6-byte keys resolved in the live-data table; a request with the
// same keys only refreshes the values and opens no file. Rows can show an inline graph; the shown
// values can be recorded (through ILiveRecorder) and logged to CSV. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/recordings/live_recording.h"
#include "core/reports/report_printer.h"
#include "core/screens/csv_logger.h"
#include "core/screens/inline_graph.h"
#include "core/screens/multi_list.h"
#include "core/screens/screen_answer.h"
#include "core/screens/screen_items.h"

namespace torqwin::core {

inline constexpr uint8_t kLiveKeyNone = 255;
inline constexpr uint8_t kLiveKeyBack = 11;
inline constexpr uint8_t kLiveKeyChannel = 12;
inline constexpr uint8_t kLiveKeyNextPage = 14;
inline constexpr uint8_t kLiveKeyPreviousPage = 15;
inline constexpr uint8_t kLiveKeyBeforeFirst = 8;
inline constexpr uint8_t kLiveKeyAfterLast = 9;
inline constexpr uint8_t kMailboxPageDown = 1;
inline constexpr uint8_t kMailboxPageUp = 2;
inline constexpr int kLiveMaxItems = 300;
inline constexpr int kLivePageRows = 20;
inline constexpr int kLiveMaxRecordedRows = 4;
inline constexpr int kRecordAutoStopMs = 120000;
inline constexpr uint32_t kTextLiveTitle = 0x10000240;  // "Data stream"
inline constexpr uint32_t kTextTooManyToRecord = 0x10000915;
inline constexpr uint32_t kTextRecordStop = 0x10000913;   // "Stop"
inline constexpr uint32_t kTextRecordStart = 0x10000914;  // "Record"
inline constexpr uint32_t kTextWave = 0x10000916;         // "Wave"

// Enabled state of the live-data screen's buttons.
struct LiveButtons {
  bool back = true;
  bool pageUp = false;
  bool pageDown = false;
  bool print = false;
  bool channelShown = false;  // 3008, shown with end paging
  bool channel = false;
  bool play = false;    // 3009
  bool wave = true;     // 3010
  bool record = false;  // 3021
  bool csv = true;
};

class LiveDataModel {
 public:
  enum class RecordResult { Started, Stopped, TooMany, Unavailable, Failed };

  LiveDataModel(IScreenChannel& channel, MultiList& list, TextDecoder decoder, CsvLogger* csv = nullptr);

  // The report printer of command 3005 and "Save as PDF" (none: both stay disabled).
  void SetPrinter(IReportPrinter* printer) { printer_ = printer; }
  void SetRecorder(ILiveRecorder* recorder) { recorder_ = recorder; }
  // The list's width and client height, for the graph height and the points' room.
  void SetGraphGeometry(int listWidth, int listClientHeight);

  // Reads request 20 and answers it at once.
  void LoadRequest();

  // Commands.
  void Back();                         // 3001
  KeyMailboxQueue::Result PageUp();    // 3002
  KeyMailboxQueue::Result PageDown();  // 3003
  // 3005 and "Save as PDF": the table under the report title "Live Data" with the graphs shown
  // (pictures the view paints) after it. True when printed or written.
  bool Print(std::vector<ReportPicture> graphs = {});
  bool SavePdf(std::vector<ReportPicture> graphs = {});
  void Home();                     // 3007 (before the screen base's home action)
  void ChooseSignals();            // 3008
  bool OpenRecordings();           // 3009
  bool ToggleGraph();              // 3010: the selected row's graph
  RecordResult ToggleRecording();  // 3021
  void StopRecording();            // the auto-stop timer, or a failed frame
  // Switches CSV logging on or off; off returns the file written (empty when none).
  std::string ToggleCsv();
  // Every other way of leaving the screen (abort, request 254, exit, another screen): a running
  // recording stops, CSV logging stops, graphs stop, waiting keys are dropped.
  void Leave();
  void SelectRow(int row);
  // Every row's graph off (the recordings and replay screens going back to live data).
  void StopGraphs() { StopAllGraphs(); }
  // Set by the recordings and replay screens: the next id request is rebuilt in full.
  void SetRebuild() { rebuild_ = true; }
  // Posts waiting mailbox keys (the view's short timer).
  size_t PumpKeys() { return keys_.Pump(); }

  const std::string& Title() const { return title_; }  // empty: the default title
  const LiveButtons& Buttons() const { return buttons_; }
  uint8_t PendingKey() const { return pending_; }
  bool Recording() const { return recording_; }
  bool CsvOn() const { return csv_ && csv_->On(); }
  CsvLogger* Csv() { return csv_; }
  bool Rebuilt() const { return rebuilt_; }  // the last request rebuilt the rows
  const std::vector<int>& ChangedRows() const { return changed_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const InlineGraph* Graph(int row) const;
  bool IsGraphed(int row) const;
  bool IsNumeric(int row) const;
  bool SelectedRowGraphed() const { return IsGraphed(list_.SelectedRow()); }
  int GraphHeightNow() const { return GraphHeight(static_cast<int>(rows_.size()), clientHeight_); }
  bool KeyCachesEmpty() const { return resolver_.Empty(); }
  size_t WaitingKeys() const { return keys_.Waiting(); }
  std::vector<std::vector<std::string>> Rows() const;
  // The report of 3005: title, the list's three headings and the rows.
  ReportContent Report() const;
  static std::vector<int> ColumnWidths(int clientWidth) {
    return {clientWidth / 2, 3 * clientWidth / 10, 2 * clientWidth / 10};
  }

 private:
  struct Row {
    ResolvedItem item;
    std::string unitShown;
    std::string raw;    // the value as sent, kept for a value in a converted unit
    std::string value;  // as shown
    bool numeric = true;
    bool graphed = false;
    InlineGraph graph;
  };
  struct Request {
    uint8_t layout = 0;
    bool endPaging = false;
    uint8_t keyMode = 0;
    uint16_t count = 0;
    bool programPaging = false;
    uint16_t total = 0;
    uint16_t first = 0;
  };

  void Answer();
  bool Report(bool pdf, std::vector<ReportPicture> graphs);
  bool RowsShow(const std::vector<ResolvedItem>& items) const;  // same names and units, in order
  void SetRows(std::vector<ResolvedItem> items);
  void SetValue(size_t row, std::string_view value);
  void StopAllGraphs();
  void Leaving();
  void UpdateButtons();
  KeyMailboxQueue::Result Page(bool down);

  ScreenAnswer answer_;
  KeyMailboxQueue keys_;
  MultiList& list_;
  TextDecoder decoder_;
  CsvLogger* csv_;
  IReportPrinter* printer_ = nullptr;
  ILiveRecorder* recorder_ = nullptr;
  ItemResolver resolver_;
  std::vector<Row> rows_;
  Request request_;
  std::string title_;
  uint8_t pending_ = kLiveKeyNone;
  uint16_t askFirst_ = 0;
  uint8_t askCount_ = 0;
  std::vector<std::pair<uint16_t, uint16_t>> pageStack_;  // program paging: earlier first, count
  bool pagePending_ = false;
  bool rebuild_ = false;
  bool rebuilt_ = false;
  bool recording_ = false;
  std::vector<int> changed_;
  std::string decoded_;  // scratch of a value's decoded and converted texts, kept between requests
  std::string converted_;
  LiveButtons buttons_;
  int unitMode_ = 0;
  int listWidth_ = 800;
  int clientHeight_ = 500;
};

}  // namespace torqwin::core
