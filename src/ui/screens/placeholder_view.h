// A screen of the screen table whose own view comes with a later version: its title, its emblem
// and a plain note on the white page. The switch, zone and bar rules apply to it like to any
// screen. A display request for it is answered at once by its model (the answer the screen
// gives when the user leaves it), so the diagnostic program never waits for it; the note then
// says that the program asked for a screen this version cannot show yet.
#pragma once

#include "core/screens/placeholder_model.h"
#include "ui/base/form_view_ex.h"

class QLabel;

namespace torqwin::ui {

class CPlaceholderView : public CFormViewEx {
  Q_OBJECT
 public:
  CPlaceholderView(const core::ScreenRow& row, IFrameContext* frame, core::IScreenChannel& channel,
                   QWidget* parent = nullptr);

  void OnActivateScreen() override;
  void LoadRequest() override;
  bool hasBack() const override { return true; }
  const core::PlaceholderModel& model() const { return model_; }
  QString note() const;

 protected:
  void onBack() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createWidgets();
  void updateWidgets();

  core::PlaceholderModel model_;
  QString icon_;
  QWidget* card_ = nullptr;
  QLabel* emblem_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace torqwin::ui
