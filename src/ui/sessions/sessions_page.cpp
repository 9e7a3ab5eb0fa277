/*
 * Shows the recorded sessions as a list, opens one as a timeline, and starts the report,
 * comparison or deletion of sessions. List and timeline occupy the same area, and timelineShown_
 * decides in updateWidgets which set of widgets is visible. Sessions are read through
 * runOffUiThread: a worker fills a shared result, then a queued call on the user-interface thread
 * moves it into widgets or a dialog. Row numbers index sessions_ and the list alike, so both must
 * be replaced together; generation_ lets a late answer notice that refresh() has been called
 * since.
 */
#include "ui/sessions/sessions_page.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "core/app/trace.h"
#include "core/common/message_box.h"
#include "core/sessions/session_report.h"
#include "core/sessions/session_texts.h"
#include "platform/paths.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"
#include "ui/resources/ui_fonts.h"
#include "ui/sessions/session_dialogs.h"
#include "ui/sessions/session_graph.h"

namespace torqwin::ui {
namespace {

constexpr int kButtonHeight = look::kTouchTarget;
constexpr int kButtonWidth = 150;
constexpr int kGap = 8;
constexpr int kHealthReportGraphs = 6;

QString qs(const std::string& s) { return QString::fromStdString(s); }
namespace st = core::session_text;
QString tx(const st::Text& text) { return QString::fromStdString(st::SessionText(text)); }

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  look::styleTouchButton(b);
  return b;
}

QTreeWidget* makeTree(const char* name, const QStringList& headings, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setHeaderLabels(headings);
  tree->setRootIsDecorated(false);
  tree->setUniformRowHeights(true);
  tree->setAllColumnsShowFocus(true);
  // Rows, selection and font as the diagnostic lists have them.
  look::styleList(tree);
  return tree;
}

// The health report's dialog for a session read from disk, with its recordings' graphs.
void openHealthReport(IFrameContext* frame, QWidget* parent, const std::string& folder,
                      std::function<void(CHealthReportDlg*)> opened) {
  // Shared pointers, because the worker and the later call are two separate closures that must see
  // the same objects. The worker writes them before it posts the call, so no lock is needed.
  auto record = std::make_shared<std::optional<core::SessionRecord>>();
  auto series = std::make_shared<std::vector<core::LiveSeries>>();
  runOffUiThread(
      parent,
      [record, series, folder] {
        *record = core::ReadSession(folder);
        if (*record) *series = core::SeriesOfRecordings(core::LoadSessionRecordings(**record));
      },
      [frame, parent, record, series, opened] {
        if (!*record) {
          if (frame != nullptr) frame->messageBox().PopMessage(st::SessionText(st::kUnreadable), {.buttonCount = 1});
          return;
        }
        auto* dialog = new CHealthReportDlg(std::move(**record), recordingPictures(*series, kHealthReportGraphs),
                                            frame != nullptr ? frame->reportPrinter() : nullptr, parent);
        // Closing destroys the dialog, so a caller that keeps the pointer handed to `opened` needs
        // a QPointer, as healthReport does with report_.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        core::Trace("dialog health report");
        if (opened) opened(dialog);
      });
}

}  // namespace

// Both functions outlive the call, so they must capture by value whatever may change or vanish
// meanwhile. Jobs can overlap and finish in any order, which is why refresh and openTimeline
// compare generations in `done`.
void runOffUiThread(QObject* receiver, std::function<void()> work, std::function<void()> done) {
  auto guard = std::make_shared<QPointer<QObject>>(receiver);  // read on this thread only
  QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)] {
    work();
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // Posted to the application object and not to the receiver, which may be destroyed while the
    // work runs; the guard is tested once the call arrives on the application's thread.
    QMetaObject::invokeMethod(
        app,
        [guard, done] {
          if (*guard) done();
        },
        Qt::QueuedConnection);
  });
}

// Loads nothing: the page shows the empty-list text until refresh() has delivered. createWidgets
// has to come first, as the other three steps dereference the widgets.
CSessionsPage::CSessionsPage(IFrameContext* frame, std::string programFolder, QWidget* parent)
    : QWidget(parent), frame_(frame), programFolder_(std::move(programFolder)) {
  setObjectName(QStringLiteral("CSessionsPage"));
  createWidgets();
  connectWidgets();
  layoutWidgets();
  updateWidgets();
}

std::string CSessionsPage::programFolder() const {
  return programFolder_.empty() ? platform::GetProgramFolder() : programFolder_;
}

void CSessionsPage::createWidgets() {
  list_ = makeTree("sessionList", {tx(st::kVehicle), tx(st::kVin), tx(st::kStart), tx(st::kDuration), tx(st::kCodes)},
                   this);
  // The VIN, the start, the duration and the count whole, as the rows draw them (in the list's
  // font at the window's scale); the vehicle takes what is left.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < list_->columnCount(); ++c)
    list_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  // Several rows can be selected so that Compare gets its pair; Open, Health report and Delete
  // take the topmost one.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The list receives the key presses while it has the focus, so the page has to see Delete before
  // the list does.
  list_->installEventFilter(this);
  empty_ = new QLabel(tx(st::kNoSessions), this);
  empty_->setObjectName(QStringLiteral("sessionsEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  open_ = makeButton(tx(st::kOpen), "sessionOpen", this);
  reportButton_ = makeButton(tx(st::kHealthReport), "sessionReport", this);
  compareButton_ = makeButton(tx(st::kCompare), "sessionCompare", this);
  delete_ = makeButton(tx(st::kDelete), "sessionDelete", this);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("timelineHeading"));
  timeline_ = makeTree("timeline", {tx(st::kTime), tx(st::kEvent), tx(st::kDetails)}, this);
  timeline_->setSelectionMode(QAbstractItemView::SingleSelection);
  back_ = makeButton(tx(st::kBackToList), "timelineBack", this);
  timelineReport_ = makeButton(tx(st::kHealthReport), "timelineReport", this);
  timelineCompare_ = makeButton(tx(st::kCompare), "timelineCompare", this);
}

void CSessionsPage::connectWidgets() {
  connect(list_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { openTimeline(list_->indexOfTopLevelItem(item)); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CSessionsPage::updateWidgets);
  connect(open_, &QPushButton::clicked, this, [this] {
    if (const auto rows = chosenRows(); !rows.empty()) openTimeline(rows.front());
  });
  connect(reportButton_, &QPushButton::clicked, this, [this] {
    if (const auto rows = chosenRows(); !rows.empty()) healthReport(rows.front());
  });
  connect(compareButton_, &QPushButton::clicked, this, [this] {
    // chosenRows is sorted, so with more than two selected the two topmost are compared. A single
    // row leaves it to compare to look for the earlier session.
    const auto rows = chosenRows();
    if (rows.size() >= 2)
      compare(rows[0], rows[1]);
    else if (!rows.empty())
      compare(rows.front());
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (const auto rows = chosenRows(); !rows.empty()) deleteSession(rows.front());
  });
  connect(back_, &QPushButton::clicked, this, &CSessionsPage::showList);
  connect(timelineReport_, &QPushButton::clicked, this, [this] { healthReport(timelineRow_); });
  connect(timelineCompare_, &QPushButton::clicked, this, [this] { compare(timelineRow_); });
}

// The scale last used is kept as a dynamic property; unset, it reads as 0, so the first resize
// applies the fonts. They must be set before layoutWidgets, which measures them.
void CSessionsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Text and rows at the scale the window has been laid out with (once per change of scale).
  if (property("lookScale").toDouble() != look::scale()) {
    setProperty("lookScale", look::scale());
    look::styleList(list_);
    look::styleList(timeline_);
    heading_->setFont(UiFonts::sized(look::scaled(16), true));
    empty_->setFont(UiFonts::sized(look::scaled(16)));
  }
  layoutWidgets();
}

// The list and its empty text share one rectangle, and the two button rows share the bottom strip;
// updateWidgets shows one of each. The max calls keep heights from going negative in a window
// lower than the buttons.
void CSessionsPage::layoutWidgets() {
  const int w = width();
  const int h = height();
  const int buttonsTop = std::max(0, h - kButtonHeight);
  const int listHeight = std::max(0, buttonsTop - kGap);
  list_->setGeometry(0, 0, w, listHeight);
  empty_->setGeometry(0, 0, w, listHeight);
  const int headingHeight = 2 * heading_->fontMetrics().height() + 6;
  heading_->setGeometry(0, 0, w, headingHeight);
  timeline_->setGeometry(0, headingHeight, w, std::max(0, listHeight - headingHeight));
  int x = 0;
  for (QPushButton* b : {open_, reportButton_, compareButton_, delete_}) {
    b->setGeometry(x, buttonsTop, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kGap;
  }
  x = 0;
  for (QPushButton* b : {back_, timelineReport_, timelineCompare_}) {
    b->setGeometry(x, buttonsTop, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kGap;
  }
  const int time = list_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 60;
  timeline_->setColumnWidth(0, time);
  // The second column takes 40 percent of what the time column leaves, but at least 120: with w at
  // 800 and time at 140 that is 660 * 40 / 100 = 264.
  timeline_->setColumnWidth(1, std::max(120, (w - time) * 40 / 100));
}

// Derives visibility and enabling from sessions_, timelineShown_ and the chosen rows alone, so it
// can be called after any change to them. The timeline's own buttons are only shown or hidden
// here, not disabled.
void CSessionsPage::updateWidgets() {
  const bool any = !sessions_.empty();
  const auto rows = chosenRows();
  list_->setVisible(!timelineShown_ && any);
  empty_->setVisible(!timelineShown_ && !any);
  for (QPushButton* b : {open_, reportButton_, compareButton_, delete_}) {
    b->setVisible(!timelineShown_);
    b->setEnabled(!rows.empty());
  }
  heading_->setVisible(timelineShown_);
  timeline_->setVisible(timelineShown_);
  for (QPushButton* b : {back_, timelineReport_, timelineCompare_}) b->setVisible(timelineShown_);
}

std::vector<int> CSessionsPage::chosenRows() const {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : list_->selectedItems()) rows.push_back(list_->indexOfTopLevelItem(item));
  std::sort(rows.begin(), rows.end());
  // With nothing selected the current row counts. The buttons depend on this right after fillList,
  // which sets a current row without selecting it.
  if (rows.empty() && list_->currentItem() != nullptr) rows.push_back(list_->indexOfTopLevelItem(list_->currentItem()));
  // Between the arrival of a shorter sessions_ and the rebuilding of the list, rows may point past
  // its end; -1 stands for an item that is not at the top level of the list.
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [this](int r) { return r < 0 || static_cast<size_t>(r) >= sessions_.size(); }),
             rows.end());
  return rows;
}

void CSessionsPage::refresh() {
  // Each call takes a new number. With reads 4 and 5 under way, the answer of 4 finds generation_
  // at 5 and is dropped, even if it arrives last.
  const int generation = ++generation_;
  auto result = std::make_shared<std::vector<core::SessionSummary>>();
  const std::string folder = programFolder();
  runOffUiThread(
      this, [result, folder] { *result = core::ListSessions(folder); },
      [this, result, generation] {
        if (generation != generation_) return;  // a newer read is on its way
        sessions_ = std::move(*result);
        fillList();
        emit listLoaded();
        core::Trace("sessions " + std::to_string(sessions_.size()));
      });
}

void CSessionsPage::fillList() {
  // The position is kept, not the session: after the last of five rows is deleted, current is 4
  // and the clamp to 0..3 lands on the new last row.
  const int current = list_->currentItem() != nullptr ? list_->indexOfTopLevelItem(list_->currentItem()) : 0;
  list_->clear();
  for (const core::SessionSummary& s : sessions_) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, qs(!s.vehicle.empty() ? s.vehicle : s.make));
    item->setText(1, qs(s.vin));
    item->setText(2, qs(core::SessionTimeText(s.startMs)));
    item->setText(3, qs(core::SessionDurationText(s.DurationMs())));
    item->setText(4, QString::number(s.codeCount));
  }
  // NoUpdate moves the current item without selecting it, so no selection signal follows and
  // updateWidgets has to be called by hand.
  if (list_->topLevelItemCount() > 0)
    list_->setCurrentItem(list_->topLevelItem(std::clamp(current, 0, list_->topLevelItemCount() - 1)), 0,
                          QItemSelectionModel::NoUpdate);
  updateWidgets();
}

void CSessionsPage::openTimeline(int row) {
  if (row < 0 || static_cast<size_t>(row) >= sessions_.size()) return;
  timelineRow_ = row;
  auto record = std::make_shared<std::optional<core::SessionRecord>>();
  const std::string folder = sessions_[static_cast<size_t>(row)].folder;
  const int generation = generation_;
  runOffUiThread(
      this, [record, folder] { *record = core::ReadSession(folder); },
      [this, record, generation] {
        // A refresh since the request may have given the row to another session, so the answer is
        // dropped. An unreadable record is dropped too, and the page stays as it is.
        if (generation != generation_ || !*record) return;
        const core::SessionRecord& r = **record;
        heading_->setText(qs(core::SessionVehicleText(r.summary)) + QStringLiteral("\n") +
                          qs(core::SessionTimeText(r.summary.startMs)) + QStringLiteral(", ") +
                          qs(core::SessionDurationText(r.summary.DurationMs())));
        timeline_->clear();
        for (const core::TimelineRow& t : core::SessionTimeline(r)) {
          auto* item = new QTreeWidgetItem(timeline_);
          item->setText(0, qs(t.time));
          item->setText(1, qs(t.what));
          item->setText(2, qs(t.detail));
          item->setToolTip(2, qs(t.detail));
        }
        // Set only once the rows are in, and before updateWidgets: the timeline has to be visible
        // to take the focus below.
        timelineShown_ = true;
        updateWidgets();
        if (timeline_->topLevelItemCount() > 0) timeline_->setCurrentItem(timeline_->topLevelItem(0));
        timeline_->setFocus();
        emit timelineLoaded();
        core::Trace("timeline " + std::to_string(timeline_->topLevelItemCount()));
      });
}

void CSessionsPage::showList() {
  timelineShown_ = false;
  updateWidgets();
  list_->setFocus();
}

void CSessionsPage::tell(const std::string& text) {
  if (frame_ != nullptr) frame_->messageBox().PopMessage(text, {.buttonCount = 1});
}

void CSessionsPage::deleteSession(int row) {
  if (row < 0 || static_cast<size_t>(row) >= sessions_.size()) return;
  // A copy, so it stays valid if sessions_ is replaced while the question is open.
  const core::SessionSummary s = sessions_[static_cast<size_t>(row)];
  const std::string name = (!s.vehicle.empty() ? s.vehicle : s.make) + ", " + core::SessionTimeText(s.startMs);
  // Only the answer 1 deletes; without a frame nobody can be asked, and nothing is deleted.
  if (frame_ == nullptr || frame_->messageBox().PopMessage(st::SessionText(st::kDeleteAsk, name), {2}) != 1) return;
  if (!core::DeleteSession(programFolder(), s.folder)) tell(st::SessionText(st::kDeleteFailed, s.folder));
  showList();
  refresh();
}

void CSessionsPage::healthReport(int row) {
  if (row < 0 || static_cast<size_t>(row) >= sessions_.size()) return;
  openHealthReport(frame_, this, sessions_[static_cast<size_t>(row)].folder, [this](CHealthReportDlg* dialog) {
    report_ = dialog;
    emit dialogOpened();
  });
}

void CSessionsPage::compare(int row, int other) {
  if (row < 0 || static_cast<size_t>(row) >= sessions_.size()) return;
  const core::SessionSummary& chosen = sessions_[static_cast<size_t>(row)];
  if (other < 0) {
    // The newest session of the same vehicle older than the chosen one (the list is newest first).
    for (size_t i = static_cast<size_t>(row) + 1; i < sessions_.size() && other < 0; ++i)
      if (core::SameVehicle(sessions_[i], chosen)) other = static_cast<int>(i);
    if (other < 0) {
      tell(st::SessionText(st::kNoEarlier));
      return;
    }
  }
  if (static_cast<size_t>(other) >= sessions_.size() || other == row) return;
  if (!core::SameVehicle(sessions_[static_cast<size_t>(other)], chosen)) {
    tell(st::SessionText(st::kNotSameVehicle));
    return;
  }
  // The list is newest first: the later row is the older session.
  const std::string beforeFolder = sessions_[static_cast<size_t>(std::max(row, other))].folder;
  // Rows 2 and 5, in either order, give 5 as before and 2 as after.
  const std::string afterFolder = sessions_[static_cast<size_t>(std::min(row, other))].folder;
  // One shared object for both records and the comparison, which the worker computes as well. If
  // either record is missing, the comparison stays as constructed and is not used.
  struct Loaded {
    std::optional<core::SessionRecord> before, after;
    core::SessionComparison comparison;
  };
  auto loaded = std::make_shared<Loaded>();
  runOffUiThread(
      this,
      [loaded, beforeFolder, afterFolder] {
        loaded->before = core::ReadSession(beforeFolder);
        loaded->after = core::ReadSession(afterFolder);
        if (loaded->before && loaded->after)
          loaded->comparison = core::CompareSessions(*loaded->before, *loaded->after);
      },
      [this, loaded] {
        if (!loaded->before || !loaded->after) {
          tell(st::SessionText(st::kBothUnreadable));
          return;
        }
        auto* dialog =
            new CSessionCompareDlg(std::move(*loaded->before), std::move(*loaded->after), std::move(loaded->comparison),
                                   frame_ != nullptr ? frame_->reportPrinter() : nullptr, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        compare_ = dialog;
        dialog->open();
        core::Trace("dialog compare");
        emit dialogOpened();
      });
}

// A plain Delete is consumed even with no row chosen; with a modifier it goes on to the list.
bool CSessionsPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      if (const auto rows = chosenRows(); !rows.empty()) deleteSession(rows.front());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Two jobs follow each other: the first finds the newest folder, which is the front of the list,
// and openHealthReport then reads it. With no recorded session the string stays empty and nothing
// opens.
void offerHealthReport(IFrameContext* frame, QWidget* parent) {
  auto newest = std::make_shared<std::string>();
  const std::string folder = platform::GetProgramFolder();
  runOffUiThread(
      parent,
      [newest, folder] {
        const auto list = core::ListSessions(folder);
        if (!list.empty()) *newest = list.front().folder;
      },
      [frame, parent, newest] {
        if (newest->empty()) return;
        openHealthReport(frame, parent, *newest, {});
      });
}

}  // namespace torqwin::ui
