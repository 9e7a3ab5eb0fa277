/*
 * Shows the VCI's four version values in a grid, as a modal dialog or, with `embedded`, as a child
 * page without a button. The first show queues OnReadVer on a zero timer; that call holds the
 * thread until the read is over, then fills the value labels. The name table, the labels and the
 * result array are tied together only by their index, so their order must stay the same.
 */
#include "ui/launch/diagnose_ver_info_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/diagnosis/diagnosis_session.h"
#include "core/setup/version_info_model.h"
#include "core/texts/res_api.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

constexpr uint32_t kTextUnknown = 0x1000010a;
constexpr const char* kFieldNames[4] = {"System name", "Loader version", "Serial number", "Communication program"};

}  // namespace

CDiagnoseVerInfoDlg::CDiagnoseVerInfoDlg(QWidget* parent) : CDiagnoseVerInfoDlg(Options(), parent) {}

CDiagnoseVerInfoDlg::CDiagnoseVerInfoDlg(Options options, QWidget* parent)
    : QDialog(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("CDiagnoseVerInfoDlg"));
  setWindowTitle(QStringLiteral("Version information"));
  setModal(true);
  setMinimumWidth(520);
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(QStringLiteral("Reading version data, please wait..."), this);
  message_->setFont(UiFonts::sized(16, true));
  layout->addWidget(message_);
  auto* grid = new QGridLayout();
  for (int i = 0; i < 4; ++i) {
    auto* name = new QLabel(QString::fromLatin1(kFieldNames[i]) + QStringLiteral(":"), this);
    name->setFont(UiFonts::sized(15));
    values_[i] = new QLabel(this);
    values_[i]->setFont(UiFonts::sized(15, true));
    values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(name, i, 0);
    grid->addWidget(values_[i], i, 1);
  }
  layout->addLayout(grid);
  close_ = new SkinButton(1, this);
  close_->setText(QString::fromStdString(core::TextOr(0x10000000, "OK")));
  close_->setFixedSize(close_->sizeHint());
  layout->addWidget(close_, 0, Qt::AlignRight);
  connect(close_, &SkinButton::clicked, this, &QDialog::accept);
  // Qt::Widget replaces the dialog window flags, so the object sits inside its parent like an
  // ordinary child widget. This runs last because close_ must exist before it can be hidden.
  if (options_.embedded) {
    setWindowFlags(Qt::Widget);
    setModal(false);
    close_->hide();
  }
}

// An index outside 0 to 3 gives a null string; before the first read a valid index gives empty
// text.
QString CDiagnoseVerInfoDlg::fieldText(int index) const {
  return index >= 0 && index < 4 ? values_[index]->text() : QString();
}

void CDiagnoseVerInfoDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The message is painted before the reads hold the thread.
  if (options_.readOnShow && !read_) QTimer::singleShot(0, this, &CDiagnoseVerInfoDlg::OnReadVer);
}

// Setting read_ stops later shows from reading again; a direct call still reads each time.
void CDiagnoseVerInfoDlg::OnReadVer() {
  read_ = true;
  close_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  core::VciCommands commands(options_.timings);
  const core::VersionInfo info =
      core::VersionInfoModel(options_.session != nullptr ? &options_.session->Values() : nullptr,
                             options_.queryWifiState)
          .Read(commands);
  QApplication::restoreOverrideCursor();

  const QString unknown = QString::fromStdString(core::TextOr(kTextUnknown, "Unkown"));
  // These point into `info`, which lives to the end of the function. The order follows
  // kFieldNames, so linkVersion fills the "Communication program" row; a field without a value
  // gets the unknown text.
  const std::optional<std::string>* fields[4] = {&info.systemName, &info.loaderVersion, &info.serialNumber,
                                                 &info.linkVersion};
  for (int i = 0; i < 4; ++i) values_[i]->setText(*fields[i] ? QString::fromStdString(**fields[i]) : unknown);
  message_->setText(QStringLiteral("Version information"));
  close_->setEnabled(true);
}

}  // namespace torqwin::ui
