// CSpecialFuncView (screen 10046): the special function of request 110: a text box, a status
// line, a progress bar with its range and a table, and up to eight answering function buttons
// (3017-3024); buttons beyond them are shown disabled.
#pragma once

#include "core/screens/screen_table.h"
#include "core/screens/special_func_model.h"
#include "ui/base/diag_view.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace torqwin::ui {

class CSpecialFuncView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kSpecialFunc;
  CSpecialFuncView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool handlesCommand(int id) const override;
  const core::SpecialFuncModel& model() const { return model_; }
  QPlainTextEdit* textBox() const { return text_; }
  QLabel* statusLine() const { return status_; }
  QProgressBar* progress() const { return progress_; }

 protected:
  core::MultiList* modelList() override { return &rows_; }
  void onOtherCommand(int id) override;
  void resizeEvent(QResizeEvent* event) override;
  QRect listRect() const override;

 private:
  void createWidgets();
  void layoutWidgets();
  void updateWidgets();

  core::MultiList rows_;
  core::SpecialFuncModel model_;
  QPlainTextEdit* text_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace torqwin::ui
