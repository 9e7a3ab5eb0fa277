// The "Link check" page of the settings screen: one button runs the link check on a worker thread
// and the report (the same text "torqwin --link-check" prints) fills the page, with the step in
// progress shown meanwhile. Stop (the same button, or Escape through the settings screen) ends
// the check after the exchange in progress. User-interface thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

#include "core/support/link_doctor.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace torqwin::ui {

class LinkCheckPage : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::shared_ptr<core::ILinkBus> bus;  // null: DBusLinkBus on the system bus
    uint32_t loaderWaitMs = 1300;
    uint32_t replyTimeoutMs = core::kDefaultReplyTimeoutMs;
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

 signals:
  void runningChanged(bool running);
  void checkFinished();

 private:
  void finish(core::LinkReport report);

  Options options_;
  QLabel* status_ = nullptr;
  QPushButton* check_ = nullptr;
  QPlainTextEdit* view_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool leftDemo_ = false;
  core::LinkReport report_;
  std::string reportText_;
};

}  // namespace torqwin::ui
