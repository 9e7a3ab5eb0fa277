/*
 * Saves a support bundle under a path the user picks, writing it on a worker thread behind a modal
 * progress window. start gets the path and creates the task, run starts the worker, and the worker
 * posts progress and the outcome back as queued calls; done then joins it, reports and deletes the
 * task. If the caller gave no link report, the worker runs a link check first. offerCrashReports
 * is another way in: it asks the user and then calls start.
 */
#include "ui/support/support_bundle_task.h"

#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QWidget>

#include "core/app/display_app.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/settings/settings_store.h"
#include "core/support/crash_reports.h"
#include "core/support/link_doctor.h"
#include "core/support/support_bundle.h"
#include "core/support/support_texts.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/support/dbus_link_bus.h"

namespace torqwin::ui {
namespace {

constexpr uint32_t kTextSaving = 0x100A3480;
constexpr uint32_t kTextSaved = 0x100A3481;
constexpr uint32_t kTextFailed = 0x100A3482;
constexpr uint32_t kTextCrashOffer = 0x100A3483;
constexpr uint32_t kTextChoose = 0x100A3484;

QString text(uint32_t id, const char* english) { return QString::fromStdString(core::TextOr(id, english)); }

QString defaultChooser(QWidget* parent, const QString& suggested) {
  return QFileDialog::getSaveFileName(parent, text(kTextChoose, "Save the support bundle"), suggested,
                                      QStringLiteral("*.tar.gz"));
}

}  // namespace

std::string SupportBundleTask::shellVersion() { return TORQWIN_VERSION; }
std::string SupportBundleTask::toolkitVersion() { return std::string("Qt ") + qVersion(); }

// Returns null if no path was chosen. Otherwise the task belongs to the parent and deletes itself
// after done, so the pointer must not be kept beyond that.
SupportBundleTask* SupportBundleTask::start(QWidget* parent, core::IMessageBox& messageBox, Options options) {
  const QString suggested = QDir::home().filePath(QString::fromStdString(core::DefaultBundleName()));
  // Taken from the options before they are moved into the task below.
  const PathChooser choose = options.choosePath ? options.choosePath : defaultChooser;
  QString path = choose(parent, suggested);
  if (path.isEmpty()) return nullptr;
  // The comparison is case-sensitive and looks at the whole suffix: "report" becomes
  // "report.tar.gz", and "report.tar" becomes "report.tar.tar.gz".
  if (!path.endsWith(QLatin1String(".tar.gz"))) path += QStringLiteral(".tar.gz");
  auto* task = new SupportBundleTask(parent, messageBox, std::move(options), path);
  task->run();
  return task;
}

SupportBundleTask::SupportBundleTask(QWidget* parent, core::IMessageBox& messageBox, Options options, QString path)
    : QObject(parent), messageBox_(messageBox), options_(std::move(options)), path_(std::move(path)) {}

SupportBundleTask::~SupportBundleTask() {
  // There is no cancel flag, so this waits until the bundle is written; destroying a joinable
  // thread would end the program.
  if (worker_.joinable()) worker_.join();
}

void SupportBundleTask::run() {
  progress_ = new QProgressDialog(text(kTextSaving, "Saving the support bundle..."), QString(), 0, 100,
                                  qobject_cast<QWidget*>(parent()));
  progress_->setObjectName(QStringLiteral("supportBundleProgress"));
  progress_->setWindowModality(Qt::ApplicationModal);
  // Shows the window at once instead of after Qt's default delay.
  progress_->setMinimumDuration(0);
  progress_->setCancelButton(nullptr);
  progress_->setValue(0);
  progress_->show();

  // The link check talks to the VCI even in demonstration mode; the mode is left here, on the
  // user-interface thread, and restored when the worker is done.
  const bool runDoctor = options_.linkReport.empty();
  // Set only if a check will run and the session is in demonstration mode, so done restores just
  // what was changed here.
  leftDemo_ = runDoctor && options_.session != nullptr && options_.session->DemoMode();
  if (leftDemo_) options_.session->SetDemoMode(false);

  core::SupportBundleInputs inputs;
  inputs.programFolder = platform::GetProgramFolder();
  inputs.shellVersion = shellVersion();
  // Without a build text from the application, the date and time at which this source file was
  // compiled are used.
  inputs.buildText = core::CDisplayApp::Values().buildText.empty() ? std::string("Build ") + __DATE__ + " " + __TIME__
                                                                   : core::CDisplayApp::Values().buildText;
  inputs.toolkitVersion = toolkitVersion();
  inputs.linkReport = options_.linkReport;
  const std::string target = path_.toStdString();
  const uint32_t loaderWaitMs = options_.loaderWaitMs;
  // The worker gets its own copies of the inputs and the target. The lambda is mutable because the
  // link report is filled into its copy.
  worker_ = std::thread([this, inputs, target, runDoctor, loaderWaitMs]() mutable {
    // The worker's only way to the widgets. Queued calls keep their order, so done arrives after
    // the last progress value and progress_ still exists for each of them.
    auto post = [this](std::function<void()> f) {
      QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    };
    if (runDoctor) {
      post([this] { progress_->setValue(2); });
      // Created on the worker and declared before the check, so it outlives the pointer given to
      // RunLinkDoctor.
      DBusLinkBus bus;
      core::LinkDoctorOptions doctor;
      doctor.bus = &bus;
      doctor.loaderWaitMs = loaderWaitMs;
      inputs.linkReport = core::FormatLinkReport(core::RunLinkDoctor(doctor));
    }
    const core::SupportBundleResult result = core::WriteSupportBundle(
        target, inputs, [post, this](int percent) { post([this, percent] { progress_->setValue(percent); }); });
    const bool ok = result.ok;
    const QString error = QString::fromStdString(result.error);
    post([this, ok, error] { done(ok, error); });
  });
}

void SupportBundleTask::done(bool ok, const QString& error) {
  // The worker posted this call last, so the join is short, and demonstration mode returns only
  // once the link check is over.
  if (worker_.joinable()) worker_.join();
  if (leftDemo_) options_.session->SetDemoMode(true);
  progress_->close();
  progress_->deleteLater();
  const std::string message =
      ok ? core::support_text::Fill(core::TextOr(kTextSaved, "The support bundle was saved as %1."),
                                    {path_.toStdString()})
         : core::support_text::Fill(core::TextOr(kTextFailed, "The support bundle could not be saved: %1"),
                                    {error.toStdString()});
  // Receivers learn the outcome before the message is shown.
  emit finished(ok, path_);
  messageBox_.PopMessage(message, {.buttonCount = 1});
  // Deletion is deferred because this method runs inside a call on the object itself.
  deleteLater();
}

void offerCrashReports(QWidget* parent, core::IMessageBox& messageBox, const std::string& programFolder,
                       SupportBundleTask::PathChooser choosePath, core::DiagnosisSession* session) {
  const auto reports = core::UnofferedCrashReports(programFolder, core::Settings());
  if (reports.empty()) return;
  // Marked before the question is asked, so a refusal or a cancelled file dialog does not bring
  // the same offer back. With several reports all are marked, while the message names only the
  // last.
  core::MarkCrashReportsOffered(reports, core::Settings());
  const std::string message = core::support_text::Fill(
      core::TextOr(kTextCrashOffer,
                   "The program stopped unexpectedly last time and saved a crash report (%1). Save it in a support "
                   "bundle for the maker's support now?"),
      {reports.back()});
  // Only the answer 1 goes on; any other return value counts as a refusal.
  if (messageBox.PopMessage(message, {.buttonCount = 2}) != 1) return;
  SupportBundleTask::Options options;
  options.choosePath = std::move(choosePath);
  options.session = session;
  SupportBundleTask::start(parent, messageBox, std::move(options));
}

}  // namespace torqwin::ui
