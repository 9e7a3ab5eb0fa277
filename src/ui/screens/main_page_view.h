// CMainPageView (screen 286): the home screen. Eight tiles in two rows of four, centred, with
// the exit button above the right end of the first row, over the skin picture. Arrow keys move
// between tiles, Enter or Space opens one.
#pragma once

#include <QPixmap>
#include <vector>

#include "core/screens/screen_table.h"
#include "ui/base/form_view_ex.h"

class QAbstractButton;

namespace torqwin::ui {

class TileButton;

class CMainPageView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kMainPage;
  CMainPageView(IFrameContext* frame, QWidget* parent = nullptr);

  QAbstractButton* tile(int command) const;
  QAbstractButton* exitButton() const;
  int skinMode() const { return skinMode_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void onTileClicked();
  void loadSkin();
  void layoutTiles();

  std::vector<TileButton*> tiles_;
  TileButton* exit_ = nullptr;
  TileButton* categories_ = nullptr;
  QPixmap skin_;
  QPixmap logo_;
  int skinMode_ = 1;
  bool shownBefore_ = false;  // the first display removes the Chinese language files and the online folders
};

}  // namespace torqwin::ui
