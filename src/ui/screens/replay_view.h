// CReplayView (screen 162): a live-data recording played back ten frames a second (a 100 ms
// timer step) in the live-data table, every row with its inline graph; the title shows the frame
// counter and percentage. 3009 pauses and continues, 3005 prints the table and every row's graph
// ("Save as PDF" saves the same report), Back returns to the live data, which keeps running
// behind this screen.
#pragma once

#include <QTimer>

#include "core/recordings/recording_file.h"
#include "core/reports/report_printer.h"
#include "core/screens/multi_list.h"
#include "core/screens/replay_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CReplayView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kReplay;
  static constexpr int kPause = 3009;

  CReplayView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);
  ~CReplayView() override;

  void OnActivateScreen() override;
  void LoadRequest() override {}  // request 20 goes to the live-data screen behind
  bool handlesCommand(int id) const override;
  // Filled by the recordings screen, then started.
  void setUp(const core::CDSRecord& record);
  void start();
  // One timer step (the timer calls it; tests may too).
  void step();
  void setPrinter(core::IReportPrinter* printer) { printer_ = printer; }
  const core::ReplayModel& model() const { return model_; }
  bool timerActive() const { return timer_.isActive(); }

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

 private:
  void connectWidgets();
  void updateWidgets();
  void updateBadge();
  void stop();
  // The report of 3005 and "Save as PDF", with the replay paused while it is made.
  void report(bool pdf);
  void enablePrint();

  core::MultiList rows_;
  core::ReplayModel model_;
  QTimer timer_;
  core::IReportPrinter* printer_ = nullptr;
  bool connected_ = false;
};

}  // namespace torqwin::ui
