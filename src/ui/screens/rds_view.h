// CRdsView (screen 161): live data of request 20, answered at once. Refreshes repaint only the
// value cells that changed (and graphed rows); a full rebuild repaints the list. Page keys also
// go through the key mailbox; a spare button switches CSV logging of the shown values. 3005 prints
// name, value and unit as the "Live Data" report with the graphs shown after the table; "Save as
// PDF" saves the same report.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "core/recordings/live_recorder.h"
#include "core/screens/csv_logger.h"
#include "core/screens/live_data_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CMultiCtrl;

// The live-data table: its header texts, and its layout on a list (three columns W/2, 3W/10,
// 2W/10 with those headers, 20 rows a page); the replay screen shows the same table.
std::vector<std::string> liveTableHeaders();
void applyLiveTableLayout(CMultiCtrl* list);

class CRdsView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kLiveData;
  static constexpr int kChannel = 3008;
  static constexpr int kPlay = 3009;
  static constexpr int kWave = 3010;
  static constexpr int kRecord = 3021;
  static constexpr int kCsvLog = 3022;  // a spare button of the bar

  CRdsView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool handlesCommand(int id) const override;
  core::LiveDataModel& model() { return model_; }
  // The recorder (its own one by default) and a report printer switch their buttons on.
  void setRecorder(core::ILiveRecorder* recorder) { model_.SetRecorder(recorder); }
  core::LiveRecorder& recorder() { return *recorder_; }
  // Button 3009: the recordings screen opens and the live data keeps running behind it (and
  // behind the replay screen): requests 20 are still read and answered.
  void openRecordings();
  bool keptBehind() const { return keptBehind_; }
  // The recordings and replay screens go back to live data: its graphs stop and its next id
  // request rebuilds the rows in full.
  void returnFromRecordings();
  // Another screen than the live-data, recordings and replay screens came: what ran behind them
  // ends as when the live-data screen is left.
  void endBehind();
  void setPrinter(core::IReportPrinter* printer) { model_.SetPrinter(printer); }

 protected:
  core::MultiList* modelList() override { return &rows_; }
  void onBack() override;
  void onPageUp() override;
  void onPageDown() override;
  void onPrint() override;
  void onSavePdf() override;
  void onHome() override;
  void onOtherCommand(int id) override;
  void leaveScreen() override;
  void showEvent(QShowEvent* event) override;

 private:
  void connectWidgets();
  void updateWidgets();
  void updateButtons();
  void paintGraph(QPainter& p, int row, const QRect& area);
  // The graphs shown, for the report of 3005 and "Save as PDF".
  std::vector<core::ReportPicture> graphPictures() const;
  void keyResult(core::KeyMailboxQueue::Result result);
  void selectRow(int row);
  void leave();

  core::MultiList rows_;
  core::CsvLogger csv_;
  core::LiveDataModel model_;
  std::unique_ptr<core::LiveRecorder> recorder_;
  bool keptBehind_ = false;
  QTimer keyPump_;
  QTimer autoStop_;
  // "REC" and the time since the recording started, in the title strip.
  QTimer recClock_;
  QElapsedTimer recElapsed_;
  void updateRecordingBadge();
  QString title_;
  bool listConfigured_ = false;
};

}  // namespace torqwin::ui
