// The "Link check" page of the settings screen: one button runs the link check on a worker thread
// and the report (the same text "torqwin --link-check" prints) fills the page, with the step in
// progress shown meanwhile. Above the report, one row per check with its result as a status chip
// (icon, colour and word), drawn at the shared look's scale. Stop (the same button, or Escape through the settings
// screen) ends the check after the exchange in progress. User-interface thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

#include "core/support/link_doctor.h"

namespace torqwin::core {
class DiagnosisSession;
}
#include "ui/resources/look.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace torqwin::ui {

// The chip a check's result is shown with: pass green, warning amber, failure red, skipped grey.
look::Status linkCheckStatus(core::CheckStatus status);

class LinkCheckPage : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::shared_ptr<core::ILinkBus> bus;  // null: DBusLinkBus on the system bus
    uint32_t loaderWaitMs = 1300;
    uint32_t replyTimeoutMs = core::kDefaultReplyTimeoutMs;
    // The running diagnosis, whose demonstration mode the check leaves for its run; none (a
    // page of its own): the run mode is not touched.
    core::DiagnosisSession* session = nullptr;
  };
  explicit LinkCheckPage(QWidget* parent = nullptr);
  LinkCheckPage(Options options, QWidget* parent = nullptr);
  ~LinkCheckPage() override;

  void startCheck();
  void stopCheck();
  bool running() const { return worker_.joinable(); }
  // The last report's text; empty before the first check.
  const std::string& reportText() const { return reportText_; }
  const core::LinkReport& report() const { return report_; }
  QPushButton* checkButton() const { return check_; }
  QPlainTextEdit* reportView() const { return view_; }
  QLabel* statusLabel() const { return status_; }
  // One row per check: its result (a chip), its name and what was found.
  QTreeWidget* resultList() const { return results_; }
  // Shows a finished check's report: its rows and its text.
  void showReport(core::LinkReport report);

 protected:
  void showEvent(QShowEvent* event) override;

 signals:
  void runningChanged(bool running);
  void checkFinished();

 private:
  void finish(core::LinkReport report);
  // Text and row sizes at the scale in use (the window may have been laid out since).
  void applyLook();

  Options options_;
  QLabel* status_ = nullptr;
  QPushButton* check_ = nullptr;
  QPlainTextEdit* view_ = nullptr;
  QTreeWidget* results_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool leftDemo_ = false;
  core::LinkReport report_;
  std::string reportText_;
};

}  // namespace torqwin::ui
