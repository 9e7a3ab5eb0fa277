// CSessionsPage: the "Sessions" page of data management. The recorded diagnoses newest first
// (vehicle, VIN, start, duration, trouble codes); Enter or Open shows one's timeline; Delete asks
// first; Health report asks for the technician's notes and saves the report as a PDF (or prints
// it); Compare puts two sessions of the same vehicle side by side (the two selected, or the one
// selected and the session of that vehicle before it). The sessions are read on a worker thread;
// the page only draws what comes back. User-interface thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/sessions/session_file.h"
#include "ui/sessions/session_dialogs.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace torqwin::ui {

class IFrameContext;

class CSessionsPage : public QWidget {
  Q_OBJECT
 public:
  // `programFolder` empty: the program folder of the moment.
  CSessionsPage(IFrameContext* frame, std::string programFolder, QWidget* parent);

  // Reads the list again (off the user-interface thread); listLoaded() follows.
  void refresh();
  QTreeWidget* sessionList() const { return list_; }
  QTreeWidget* timeline() const { return timeline_; }
  bool timelineShown() const { return timelineShown_; }
  const std::vector<core::SessionSummary>& sessions() const { return sessions_; }

  void openTimeline(int row);
  void showList();
  // Asks, then deletes the session of `row`.
  void deleteSession(int row);
  // The notes dialog of the health report of `row`'s session.
  void healthReport(int row);
  // Before and after: `row` against `other` (-1: the earlier session of the same vehicle).
  void compare(int row, int other = -1);
  CHealthReportDlg* reportDialog() const { return report_; }
  CSessionCompareDlg* compareDialog() const { return compare_; }

  // The rows the buttons act on: the selected ones, else the current one.
  std::vector<int> chosenRows() const;

 signals:
  void listLoaded();
  void timelineLoaded();
  void dialogOpened();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWidgets();
  void connectWidgets();
  void layoutWidgets();
  void updateWidgets();
  void fillList();
  void tell(const std::string& text);
  std::string programFolder() const;

  IFrameContext* frame_;
  std::string programFolder_;
  std::vector<core::SessionSummary> sessions_;
  int generation_ = 0;
  QTreeWidget* list_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* reportButton_ = nullptr;
  QPushButton* compareButton_ = nullptr;
  QPushButton* delete_ = nullptr;
  QLabel* heading_ = nullptr;
  QTreeWidget* timeline_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* timelineReport_ = nullptr;
  QPushButton* timelineCompare_ = nullptr;
  bool timelineShown_ = false;
  int timelineRow_ = -1;
  QPointer<CHealthReportDlg> report_;
  QPointer<CSessionCompareDlg> compare_;
};

// Runs `work` on a worker thread and `done` with its result on the user-interface thread,
// unless `receiver` is gone by then.
void runOffUiThread(QObject* receiver, std::function<void()> work, std::function<void()> done);

// The end-of-diagnosis offer of the launch screen: the health report of the newest session.
void offerHealthReport(IFrameContext* frame, QWidget* parent);

}  // namespace torqwin::ui
