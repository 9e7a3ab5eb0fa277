/*
 * Lists the screen recordings and plays the chosen one as an animation in a player laid over the
 * list. Choosing a row stores it in cursor_ and starts a short timer, whose timeout builds a new
 * player for that file. The player does not change recordings itself: it emits a command number,
 * and the view moves the cursor, hides the player and starts the timer again or returns to the
 * list. List rows, names_ and cursor_ share one index, set up together on activation.
 */
#include "ui/screens/replay_gif_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <array>

#include "core/app/trace.h"
#include "core/common/command_ids.h"
#include "core/screens/replay_model.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"

namespace torqwin::ui {

namespace {

// The numbers carried by replayCommand. onReplayCommand tests for the first two and takes any
// other value as next.
constexpr int kListCommand = 1;
constexpr int kPreviousCommand = 2;
constexpr int kNextCommand = 3;

}  // namespace

// Builds the player for one file and starts it at once. The two flags stay fixed for its lifetime,
// because the view creates a new player for each recording.
CReplaygifDlg::CReplaygifDlg(const QString& path, bool previousEnabled, bool nextEnabled, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("CReplaygifDlg"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  area_ = new QScrollArea(this);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture_ = new QLabel(area_);
  picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A file that cannot be loaded plays as an empty picture; the buttons still work.
  movie_ = new QMovie(path, QByteArray(), this);
  picture_->setMovie(movie_);
  // Loading the first frame makes the picture size known, and the label is then sized by hand
  // because the scroll area does not resize it. The minimum of 1 x 1 covers a file without a
  // readable frame.
  movie_->jumpToFrame(0);
  picture_->resize(movie_->frameRect().size().expandedTo(QSize(1, 1)));
  area_->setWidget(picture_);
  // The scroll area covers the picture part of the player, so presses there arrive at its viewport
  // and have to be caught by eventFilter.
  area_->viewport()->installEventFilter(this);
  hint_ = new QLabel(QString::fromStdString(core::TextOr(0x20000174, "Playback list")), this);
  hint_->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray;"));
  hint_->adjustSize();
  hint_->resize(hint_->size() + QSize(15, 10));
  hint_->hide();
  list_ = new QPushButton(QStringLiteral("\u25A4"), this);
  look::styleTouchButton(list_);
  list_->setObjectName(QStringLiteral("button3137"));
  list_->setEnabled(false);  // marks the centre
  previous_ = new QPushButton(QStringLiteral("\u25C0"), this);
  look::styleTouchButton(previous_);
  previous_->setObjectName(QStringLiteral("button3002"));
  previous_->setEnabled(previousEnabled);
  next_ = new QPushButton(QStringLiteral("\u25B6"), this);
  look::styleTouchButton(next_);
  next_->setObjectName(QStringLiteral("button3003"));
  next_->setEnabled(nextEnabled);
  for (QPushButton* b : {list_, previous_, next_}) {
    b->setFixedSize(72, 72);
    b->hide();
  }
  // The strip: play/pause, where the recording stands, and a slider to go to a frame.
  play_ = new QPushButton(this);
  play_->setObjectName(QStringLiteral("PlayPause"));
  // Tab focus only, here and on the slider: a mouse click leaves the keyboard focus on the player,
  // whose keyPressEvent handles the arrows and Space.
  play_->setFocusPolicy(Qt::TabFocus);
  look::styleTouchButton(play_);
  play_->setFixedSize(96, look::kTouchTarget);
  position_ = new QSlider(Qt::Horizontal, this);
  position_->setObjectName(QStringLiteral("PlaybackPosition"));
  look::styleSlider(position_);
  position_->setFocusPolicy(Qt::TabFocus);
  // 120 frames give a range of 0 to 119. QMovie reports 0 frames when the count is not known,
  // which gives 0 to 0 until updateStrip learns more.
  position_->setRange(0, std::max(0, movie_->frameCount() - 1));
  frameLabel_ = new QLabel(this);
  frameLabel_->setObjectName(QStringLiteral("PlaybackFrame"));
  frameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(play_, &QPushButton::clicked, this, &CReplaygifDlg::togglePause);
  connect(movie_, &QMovie::frameChanged, this, [this] { updateStrip(); });
  connect(movie_, &QMovie::stateChanged, this, [this] { updateStrip(); });
  // A frame chosen by dragging, a click on the groove or the arrow keys stays shown (paused).
  const auto goTo = [this](int frame) {
    // A running movie would move on from the chosen frame, so it is paused first.
    if (movie_->state() == QMovie::Running) movie_->setPaused(true);
    movie_->jumpToFrame(frame);
    updateStrip();
  };
  // These three signals come from the user's handling of the slider. valueChanged would also fire
  // when updateStrip moves the slider during playback, and playback would then pause itself.
  connect(position_, &QSlider::sliderPressed, this, [this, goTo] { goTo(position_->sliderPosition()); });
  connect(position_, &QSlider::sliderMoved, this, goTo);
  connect(position_, &QSlider::actionTriggered, this, [this, goTo](int action) {
    // During actionTriggered the slider position is already the new one while value() is still the
    // old one. Drags are left out here because sliderMoved reports them.
    if (action != QAbstractSlider::SliderMove) goTo(position_->sliderPosition());
  });
  connect(previous_, &QPushButton::clicked, this, [this] {
    hide();
    emit replayCommand(kPreviousCommand);
  });
  connect(next_, &QPushButton::clicked, this, [this] {
    hide();
    emit replayCommand(kNextCommand);
  });
  // Started after the connections are made, so the strip follows the movie from its start.
  movie_->start();
  updateStrip();
}

// setPaused has no effect on a movie that is not running, so one that has ended or failed to start
// needs start(). Otherwise the call switches between running and paused.
void CReplaygifDlg::togglePause() {
  if (movie_->state() == QMovie::NotRunning)
    movie_->start();
  else
    movie_->setPaused(movie_->state() == QMovie::Running);
  updateStrip();
}

// Brings button text, slider and frame label in line with the movie. Runs on each frame and state
// change, so it writes only to the widgets and leaves the movie alone.
void CReplaygifDlg::updateStrip() {
  const bool running = movie_->state() == QMovie::Running;
  play_->setText(running ? QString::fromStdString(core::TextOr(core::kTextReplayPause, "Pause"))
                         : QString::fromStdString(core::TextOr(core::kTextReplayPlay, "Play")));
  const int frames = movie_->frameCount();
  // The frame count may become known only during playback, so the range is corrected here.
  if (frames > 0 && position_->maximum() != frames - 1) position_->setRange(0, frames - 1);
  // While the user holds the slider it is left where it is, or playback would pull it away. The
  // movie's frame number is -1 before the first frame, hence the lower limit of 0.
  if (!position_->isSliderDown()) position_->setValue(std::max(0, movie_->currentFrameNumber()));
  // Frames count from 0 but are shown from 1: frame 0 of 120 reads "1 / 120". With an unknown
  // count the label stays empty.
  frameLabel_->setText(frames > 0 ? QStringLiteral("%1 / %2").arg(movie_->currentFrameNumber() + 1).arg(frames)
                                  : QString());
}

void CReplaygifDlg::showButtons() {
  for (QPushButton* b : {list_, previous_, next_}) b->show();
}

// Places the picture right of the handle and above the strip, the strip's controls in one line,
// and the three large buttons around the centre. The limits to 0 keep sizes from going negative in
// a very small window.
void CReplaygifDlg::layoutButtons() {
  const int strip = std::min(kStripHeight, height());
  area_->setGeometry(kHandleWidth, 0, std::max(0, width() - kHandleWidth), std::max(0, height() - strip));
  const int y = height() - strip + (strip - look::kTouchTarget) / 2;
  play_->move(kHandleWidth + 8, y);
  frameLabel_->setGeometry(width() - 8 - 110, y, 110, look::kTouchTarget);
  position_->setGeometry(play_->geometry().right() + 16, y,
                         std::max(0, frameLabel_->x() - 16 - play_->geometry().right() - 16), look::kTouchTarget);
  const int w = list_->width();
  // In a player of 800 x 600 the 72-pixel list button lands at 364, 264. The others stand 72 + 50
  // = 122 pixels to each side, at x 242 and 486, which leaves gaps of 50.
  const QPoint centre(width() / 2 - w / 2, height() / 2 - list_->height() / 2);
  list_->move(centre);
  previous_->move(centre.x() - (w + 50), centre.y());
  next_->move(centre.x() + (w + 50), centre.y());
  for (QPushButton* b : {list_, previous_, next_}) b->raise();
}

void CReplaygifDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

void CReplaygifDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // The left edge is not covered by the scroll area, so moves there reach the player. Mouse
  // tracking, switched on in the constructor, delivers them without a pressed button.
  const bool onHandle = at.x() < kHandleWidth;
  setCursor(onHandle ? Qt::PointingHandCursor : Qt::ArrowCursor);
  hint_->setVisible(onHandle);
  // The hint is kept above the lower edge: at y 590 in a height of 600, a hint 30 pixels high is
  // placed at 570.
  if (onHandle) hint_->move(at.x() + 20, std::min(at.y(), std::max(0, height() - hint_->height())));
  QWidget::mouseMoveEvent(event);
}

// A press on the left edge asks for the list. One elsewhere shows or hides the three buttons
// together, with previous_ standing for the state of all three.
void CReplaygifDlg::mousePressEvent(QMouseEvent* event) {
  if (event->position().toPoint().x() < kHandleWidth) {
    emit replayCommand(kListCommand);
    return;
  }
  const bool shown = previous_->isVisible();
  for (QPushButton* b : {list_, previous_, next_}) b->setVisible(!shown);
}

bool CReplaygifDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_->viewport() && event->type() == QEvent::MouseButtonPress) {
    const bool shown = previous_->isVisible();
    for (QPushButton* b : {list_, previous_, next_}) b->setVisible(!shown);
    // The press ends here. Passed on, it could travel up to mousePressEvent, which would toggle
    // the buttons back.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// click() also works on hidden buttons, so the arrow keys change the recording whether or not the
// buttons are shown, along the same path as the mouse.
void CReplaygifDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      if (previous_->isEnabled()) previous_->click();
      return;
    case Qt::Key_Right:
      if (next_->isEnabled()) next_->click();
      return;
    case Qt::Key_Escape: emit replayCommand(kListCommand); return;
    case Qt::Key_Space:
      // Holding Space down repeats the key, which would switch between pause and play over and
      // over.
      if (!event->isAutoRepeat()) togglePause();
      return;
    default: QWidget::keyPressEvent(event);
  }
}

CReplaygifView::CReplaygifView(IFrameContext* frame, QWidget* parent) : CFormViewEx(kScreenId, frame, parent) {
  setObjectName(QStringLiteral("CReplaygifView"));
  setWindowTitle(QString::fromStdString(core::TextOr(0x20000172, "Replay")));
  createWidgets();
  connectWidgets();
}

void CReplaygifView::createWidgets() {
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("recordingList"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The selected row (and the focused one while the list has the focus) in orange, black text.
  list_->setStyleSheet(QStringLiteral(
      "QListWidget { background: white; color: black; }"
      "QListWidget::item { padding-left: 5px; height: 40px; }"
      "QListWidget::item:selected, QListWidget::item:focus { background: rgb(250, 125, 0); color: black; }"));
  waiting_ = new QLabel(QStringLiteral("Please waiting..."), this);
  waiting_->setAlignment(Qt::AlignCenter);
  waiting_->resize(300, 40);
  waiting_->hide();
  playTimer_ = new QTimer(this);
  // Single shot, so each choice builds one player.
  playTimer_->setSingleShot(true);
}

void CReplaygifView::connectWidgets() {
  // One choice with the mouse can raise both signals. playRow then only restarts the timer, and
  // still one player is built.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { playRow(list_->row(item)); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { playRow(list_->row(item)); });
  connect(playTimer_, &QTimer::timeout, this, &CReplaygifView::showPlayer);
}

void CReplaygifView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) {
    frame()->setBottomSet(
        std::array{cmd::kOk, cmd::kBack, cmd::kPrint, cmd::kSnapshot, cmd::kPageUp, cmd::kPageDown, cmd::kExit});
  }
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  for (int id : {cmd::kBack, cmd::kSnapshot, cmd::kExit}) EnableCommand(id, true);
  // The folder is read on each activation, so recordings made since the last visit appear.
  names_ = core::ListScreenRecordings(platform::GetProgramFolder());
  cursor_ = {0, static_cast<int>(names_.size())};
  // A player left from an earlier visit goes, and a timer still pending is stopped, or it would
  // open a player over the fresh list.
  delete player_;
  player_ = nullptr;
  playTimer_->stop();
  updateWidgets();
  list_->show();
  waiting_->hide();
  list_->setFocus();
  if (frame() != nullptr) frame()->refreshCommandStates();
}

void CReplaygifView::updateWidgets() {
  list_->clear();
  for (const std::string& name : names_) list_->addItem(QString::fromStdString(name));
  if (!names_.empty()) list_->setCurrentRow(cursor_.row);
}

void CReplaygifView::playRow(int row) {
  // The count equals names_.size(), so this check also guards the index used in showPlayer. With
  // three recordings rows 0 to 2 pass; with none, no row does.
  if (row < 0 || row >= cursor_.count) return;
  cursor_.row = row;
  list_->hide();
  waiting_->show();
  // The player loads its first frame in its constructor and holds up the event loop meanwhile. The
  // delay gives the waiting note time to be painted.
  playTimer_->start(200);
}

void CReplaygifView::showPlayer() {
  // The old player is deleted here, from the timer, and not in onReplayCommand. That one runs
  // inside a signal of the player, which must still exist when the call returns.
  delete player_;
  const std::string path =
      core::ScreenRecordingPath(platform::GetProgramFolder(), names_[static_cast<size_t>(cursor_.row)]);
  player_ = new CReplaygifDlg(QString::fromStdString(path), cursor_.HasPrevious(), cursor_.HasNext(), this);
  connect(player_, &CReplaygifDlg::replayCommand, this, &CReplaygifView::onReplayCommand);
  player_->setGeometry(rect());
  player_->show();
  player_->setFocus();
  list_->hide();
  waiting_->hide();
  core::Trace("ready " + std::to_string(kScreenId));  // the recording plays
}

void CReplaygifView::onReplayCommand(int command) {
  if (command == kListCommand) {
    if (player_ != nullptr) player_->hide();
    waiting_->hide();
    list_->show();
    list_->setFocus();
    return;
  }
  // Previous and Next tell whether the cursor could move. At either end the view falls back to the
  // list, through the same branch as the list command.
  const bool moved = command == kPreviousCommand ? cursor_.Previous() : cursor_.Next();
  if (player_ != nullptr) player_->hide();
  if (!moved) {
    onReplayCommand(kListCommand);
    return;
  }
  // Keeps the selection on the recording that plays, so a return to the list shows it.
  list_->setCurrentRow(cursor_.row);
  list_->scrollToItem(list_->currentItem());
  waiting_->show();
  playTimer_->start(30);
}

void CReplaygifView::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kScreenRecorder, true);
}

void CReplaygifView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  list_->setGeometry(0, 0, kListWidth, height());
  waiting_->move((width() - waiting_->width()) / 2, (height() - waiting_->height()) / 2);
  // The player covers the whole view but is not in a layout, so it is resized by hand. It does not
  // exist until a recording has been played.
  if (player_ != nullptr) player_->setGeometry(rect());
}

}  // namespace torqwin::ui
