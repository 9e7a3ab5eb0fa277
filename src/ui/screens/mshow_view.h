// The document display (491): a titled, empty screen. Nothing the system does leads to it yet
// (no request opens it and no program shows a document through it); it keeps its place in the
// screen table, receives the viewer events while a document viewer is open, and Back (Escape)
// returns to the main page. User-interface thread only.
#pragma once

#include "core/screens/screen_table.h"
#include "ui/base/form_view_ex.h"

namespace torqwin::ui {

class CMShowView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kDocument;
  static constexpr int kHeaderHeight = 48;

  CMShowView(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }

 protected:
  void onBack() override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace torqwin::ui
