// CReplaygifView: the screen-recording playback (494). The recordings of "SCREENRECORD/" are
// listed newest first; a click or Enter on a row plays it in the playback page (CReplaygifDlg),
// which has previous and next (kept within the list) and a way back to the list.
// User-interface thread only.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "core/screens/screen_recorder_model.h"
#include "core/screens/screen_table.h"
#include "ui/base/form_view_ex.h"

class QLabel;
class QListWidget;
class QMovie;
class QPushButton;
class QSlider;
class QScrollArea;
class QTimer;

namespace torqwin::ui {

// One recording played from the top-left corner (scroll bars when it is larger than the page).
// The left edge strip goes back to the list; a click elsewhere shows or hides the buttons.
class CReplaygifDlg : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHandleWidth = 8;
  CReplaygifDlg(const QString& path, bool previousEnabled, bool nextEnabled, QWidget* parent);

  QMovie* movie() const { return movie_; }
  QPushButton* previousButton() const { return previous_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* listButton() const { return list_; }
  // The playback strip under the picture: play/pause and the position in the recording.
  QPushButton* playButton() const { return play_; }
  QSlider* positionSlider() const { return position_; }
  static constexpr int kStripHeight = 60;
  // Message 0xC41: shows the three buttons.
  void showButtons();

 signals:
  // Message 3136: 1 back to the list, 2 previous recording, 3 next recording.
  void replayCommand(int command);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutButtons();
  void togglePause();
  void updateStrip();
  QScrollArea* area_ = nullptr;
  QPushButton* play_ = nullptr;
  QSlider* position_ = nullptr;
  QLabel* frameLabel_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* hint_ = nullptr;
  QMovie* movie_ = nullptr;
  QPushButton* list_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
};

class CReplaygifView : public CFormViewEx {
  Q_OBJECT
 public:
  static constexpr int kScreenId = core::screen::kRecordingPlayback;
  static constexpr int kListWidth = 340;

  explicit CReplaygifView(IFrameContext* frame, QWidget* parent = nullptr);

  void OnActivateScreen() override;
  bool hasBack() const override { return true; }

  QListWidget* list() const { return list_; }
  CReplaygifDlg* player() const { return player_; }
  const core::PlaybackCursor& cursor() const { return cursor_; }
  const std::vector<std::string>& names() const { return names_; }
  // A row chosen (click or Enter): plays it.
  void playRow(int row);

 protected:
  void onBack() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void updateWidgets();
  void showPlayer();
  void onReplayCommand(int command);

  std::vector<std::string> names_;
  core::PlaybackCursor cursor_;
  QListWidget* list_ = nullptr;
  QLabel* waiting_ = nullptr;
  QTimer* playTimer_ = nullptr;
  CReplaygifDlg* player_ = nullptr;
};

}  // namespace torqwin::ui
