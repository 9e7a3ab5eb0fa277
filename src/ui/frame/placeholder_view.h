// A screen whose own content comes with a later version: its title, its emblem and a short
// note, on the white page. The switch, zone and bar rules apply to it like to any screen.
#pragma once

#include "ui/base/form_view_ex.h"

namespace torqwin::ui {

class CPlaceholderView : public CFormViewEx {
  Q_OBJECT
 public:
  // `className` names the screen's class (object name); `title` is shown; `icon` is an art icon.
  CPlaceholderView(int screenId, const char* className, const QString& title, const char* icon,
                   IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool HasBack() const override { return true; }

 protected:
  void OnBack() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
};

}  // namespace torqwin::ui
