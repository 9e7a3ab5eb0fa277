#include "ui/support/link_check_page.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/trace.h"
#include "core/channel/channel_values.h"
#include "core/texts/res_api.h"
#include "ui/support/dbus_link_bus.h"

namespace torqwin::ui {
namespace {

constexpr uint32_t kTextCheck = 0x100A3490;
constexpr uint32_t kTextStop = 0x100A3491;
constexpr uint32_t kTextIntro = 0x100A3492;
constexpr uint32_t kTextRunning = 0x100A3493;
constexpr uint32_t kTextDone = 0x100A3494;

QString text(uint32_t id, const char* english) { return QString::fromStdString(core::TextOr(id, english)); }

}  // namespace

LinkCheckPage::LinkCheckPage(QWidget* parent) : LinkCheckPage(Options(), parent) {}

LinkCheckPage::LinkCheckPage(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("LinkCheckPage"));
  if (!options_.bus) options_.bus = std::make_shared<DBusLinkBus>();
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(
      text(kTextIntro, "Checks the serial device, other programs, ModemManager and the VCI's answers."), this);
  status_->setWordWrap(true);
  layout->addWidget(status_);
  check_ = new QPushButton(text(kTextCheck, "Check the link"), this);
  check_->setObjectName(QStringLiteral("linkCheckButton"));
  check_->setAutoDefault(true);
  layout->addWidget(check_, 0, Qt::AlignLeft);
  view_ = new QPlainTextEdit(this);
  view_->setObjectName(QStringLiteral("linkCheckReport"));
  view_->setReadOnly(true);
  view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(view_, 1);
  connect(check_, &QPushButton::clicked, this, [this] { running() ? stopCheck() : startCheck(); });
}

LinkCheckPage::~LinkCheckPage() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  if (leftDemo_) core::Channel().runMode = "1";
}

void LinkCheckPage::startCheck() {
  if (running()) return;
  cancel_ = false;
  // The check talks to the VCI even in demonstration mode: the mode is left for its run.
  leftDemo_ = core::Channel().runMode == "1";
  if (leftDemo_) core::Channel().runMode = "0";
  check_->setText(text(kTextStop, "Stop"));
  status_->setText(text(kTextRunning, "Checking..."));
  emit runningChanged(true);
  core::LinkDoctorOptions doctor;
  doctor.bus = options_.bus.get();
  doctor.loaderWaitMs = options_.loaderWaitMs;
  doctor.replyTimeoutMs = options_.replyTimeoutMs;
  doctor.cancel = &cancel_;
  doctor.progress = [this](const std::string& step) {
    const QString line = text(kTextRunning, "Checking...") + QLatin1Char(' ') + QString::fromStdString(step);
    QMetaObject::invokeMethod(
        this, [this, line] { status_->setText(line); }, Qt::QueuedConnection);
  };
  worker_ = std::thread([this, doctor] {
    core::LinkReport report = core::RunLinkDoctor(doctor);
    QMetaObject::invokeMethod(
        this, [this, r = std::move(report)]() mutable { finish(std::move(r)); }, Qt::QueuedConnection);
  });
}

void LinkCheckPage::stopCheck() { cancel_ = true; }

void LinkCheckPage::finish(core::LinkReport report) {
  if (worker_.joinable()) worker_.join();
  if (leftDemo_) core::Channel().runMode = "1";
  leftDemo_ = false;
  report_ = std::move(report);
  reportText_ = core::FormatLinkReport(report_);
  view_->setPlainText(QString::fromStdString(reportText_));
  status_->setText(text(kTextDone, "Done."));
  check_->setText(text(kTextCheck, "Check the link"));
  emit runningChanged(false);
  emit checkFinished();
  core::Trace("ready link check");
}

}  // namespace torqwin::ui
