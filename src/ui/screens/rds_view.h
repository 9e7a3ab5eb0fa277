// CRdsView (screen 161): live data of request 20, answered at once. Refreshes repaint only the
// value cells that changed (and graphed rows); a full rebuild repaints the list. Page keys also
// go through the key mailbox; a spare button switches CSV logging of the shown values.
#pragma once

#include <QTimer>
#include <memory>

#include "core/screens/csv_logger.h"
#include "core/screens/live_data_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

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
  bool HandlesCommand(int id) const override;
  core::LiveDataModel& model() { return model_; }
  // A recorder and a report printer (later parts) switch their buttons on.
  void setRecorder(core::ILiveRecorder* recorder) { model_.SetRecorder(recorder); }
  void setPrinter(core::ITablePrinter* printer) { model_.SetPrinter(printer); }

 protected:
  core::MultiList* modelList() override { return &rows_; }
  void OnBack() override;
  void OnPageUp() override;
  void OnPageDown() override;
  void OnPrint() override;
  void OnHome() override;
  void OnOtherCommand(int id) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void connectWidgets();
  void updateWidgets();
  void updateButtons();
  void paintGraph(QPainter& p, int row, const QRect& area);
  void keyResult(core::KeyMailboxQueue::Result result);
  void selectRow(int row);

  core::MultiList rows_;
  core::CsvLogger csv_;
  core::LiveDataModel model_;
  QTimer keyPump_;
  QTimer autoStop_;
  QString title_;
  bool listConfigured_ = false;
};

}  // namespace torqwin::ui
