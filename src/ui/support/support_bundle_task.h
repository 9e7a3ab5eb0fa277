// Saving a support bundle from the shell (System Information's button, the crash report offer at
// start-up): asks where, then runs the link check (unless a report is given) and writes the
// archive on a worker thread while a progress dialog shows; the user is told where it went or why
// it failed. The task deletes itself when done. User-interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/common/message_box.h"

namespace torqwin::core {
class DiagnosisSession;
}

class QProgressDialog;
class QWidget;

namespace torqwin::ui {

class SupportBundleTask : public QObject {
  Q_OBJECT
 public:
  // Where to save; an empty text cancels. Default: a save dialog in the home folder.
  using PathChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
  struct Options {
    PathChooser choosePath;
    std::string linkReport;        // empty: the link check runs first
    uint32_t loaderWaitMs = 1300;  // the link check's wait after the loader restart
    // The running diagnosis, whose demonstration mode the link check leaves for its run;
    // none: the run mode is not touched.
    core::DiagnosisSession* session = nullptr;
  };

  // Starts the task; nullptr when the user chose no file.
  static SupportBundleTask* start(QWidget* parent, core::IMessageBox& messageBox, Options options);
  ~SupportBundleTask() override;

  // The version texts of this build (also used by the command line).
  static std::string shellVersion();
  static std::string toolkitVersion();

 signals:
  void finished(bool ok, const QString& path);

 private:
  SupportBundleTask(QWidget* parent, core::IMessageBox& messageBox, Options options, QString path);
  void run();
  void done(bool ok, const QString& error);

  core::IMessageBox& messageBox_;
  Options options_;
  QString path_;
  QProgressDialog* progress_ = nullptr;
  std::thread worker_;
  bool leftDemo_ = false;
};

// At start-up: when crash reports newer than the last one offered exist, says so and offers to
// save them in a support bundle. Marks them offered either way.
void offerCrashReports(QWidget* parent, core::IMessageBox& messageBox, const std::string& programFolder,
                       SupportBundleTask::PathChooser choosePath = {}, core::DiagnosisSession* session = nullptr);

}  // namespace torqwin::ui
