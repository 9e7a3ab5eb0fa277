// The common part of the store (446) and management (445) screens: the category column, a switch
// and a button above the software cells, the title strip, paging and Back to the main page.
// User-interface thread only.
#pragma once

#include "ui/base/form_view_ex.h"

class QCheckBox;
class QPushButton;

namespace torqwin::ui {

class CPageTabBar;
class CSoftwareBtn;

class CSoftwareListView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 48;

  CSoftwareListView(int screenId, IFrameContext* frame, const QString& actionText, const QString& switchText,
                    const QString& buttonText, QWidget* parent = nullptr);

  bool hasBack() const override { return true; }

  CSoftwareBtn* grid() const { return grid_; }
  CPageTabBar* tabs() const { return tabs_; }
  QCheckBox* switchBox() const { return switch_; }
  QPushButton* actionButton() const { return button_; }

 protected:
  // Back, page up and page down in the bottom bar; the category captions in the column.
  void activateCommon(const QStringList& categoryLabels);
  void onBack() override;
  void onPageUp() override;
  void onPageDown() override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The caption of category slot `category` (the first one by text id 0x1008003C).
  static QString categoryLabel(int category, const std::string& caption);

  virtual void layoutWidgets();

  CPageTabBar* tabs_ = nullptr;
  CSoftwareBtn* grid_ = nullptr;
  QCheckBox* switch_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace torqwin::ui
