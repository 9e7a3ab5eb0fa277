// CStView (screen 10056): the state screen of request 120, four text fields, a three-column
// table paged by the diagnostic program and up to four function buttons (3017-3020), in one of
// five layouts. Page moves, buttons and a click on the value field are recorded and reported by
// the next request, which is answered at once.
#pragma once

#include <array>

#include "core/screens/multi_list.h"
#include "core/screens/screen_table.h"
#include "core/screens/state_model.h"
#include "ui/base/diag_view.h"

class QLabel;
class QLineEdit;

namespace torqwin::ui {

class CStView : public CDiagView {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kState;
  static constexpr int kFirstButton = 3017;
  static constexpr int kLineHeight = 38;
  CStView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool handlesCommand(int id) const override;
  bool hasBack() const override { return false; }
  const core::StateModel& model() const { return model_; }
  QLabel* heading() const { return heading_; }
  QLineEdit* valueField() const { return value_; }

 protected:
  core::MultiList* modelList() override { return &items_; }
  void onPageUp() override;
  void onPageDown() override;
  void onOtherCommand(int id) override;
  QRect listRect() const override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void layoutFields();

  core::MultiList items_;
  core::StateModel model_;
  QLabel* heading_ = nullptr;
  QLineEdit* value_ = nullptr;
  std::array<QLabel*, 2> bottom_{};
};

}  // namespace torqwin::ui
