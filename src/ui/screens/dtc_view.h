// CDtcView (screen 138): the trouble codes of request 10. The request is parsed on a 10 ms timer
// after it arrives; Back answers 11, a row click (when the help table exists) answers 255 and
// the row. 3005 prints the table as the "DTC" report; "Save as PDF" saves the same report.
#pragma once

#include <QTimer>

#include "core/screens/dtc_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/diag_view.h"

namespace torqwin::ui {

class CDtcView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kDtc;
  CDtcView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool handlesCommand(int id) const override;
  const core::DtcModel& model() const { return model_; }
  bool parsePending() const { return parseTimer_.isActive(); }

 protected:
  core::MultiList* modelList() override { return &rows_; }
  void onBack() override;
  void onPrint() override;
  void onSavePdf() override;
  void leaveScreen() override;

 private:
  void connectWidgets();
  void parse();
  void updateWidgets();
  void choose(int row);

  core::MultiList rows_;
  core::DtcModel model_;
  QTimer parseTimer_;
  bool listConfigured_ = false;
};

}  // namespace torqwin::ui
