/*
 * Runs core::RunLinkDoctor on a worker thread and shows its report as rows and as text. startCheck
 * starts the thread; the worker sets no widget itself but posts progress and the report as queued
 * calls to the page's thread, where finish joins it and hands the report to showReport. A joinable
 * worker_ is what counts as running, so that state lasts until finish has joined. Demonstration
 * mode is switched only on the page's thread, before the worker starts and after it has ended.
 */
#include "ui/support/link_check_page.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app/trace.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/texts/res_api.h"
#include "ui/resources/look.h"
#include "ui/resources/ui_fonts.h"
#include "ui/support/dbus_link_bus.h"

namespace torqwin::ui {
namespace {

constexpr uint32_t kTextCheck = 0x100A3490;
constexpr uint32_t kTextStop = 0x100A3491;
constexpr uint32_t kTextIntro = 0x100A3492;
constexpr uint32_t kTextRunning = 0x100A3493;
constexpr uint32_t kTextDone = 0x100A3494;
constexpr uint32_t kTextResultColumn = 0x100A3495;
constexpr uint32_t kTextCheckColumn = 0x100A3496;
constexpr uint32_t kTextFoundColumn = 0x100A3497;

QString text(uint32_t id, const char* english) { return QString::fromStdString(core::TextOr(id, english)); }

// The column of the results list that shows the chip, and the role holding its status.
constexpr int kResultColumn = 0;
constexpr int kStatusRole = Qt::UserRole + 1;

}  // namespace

// Skipped shares the last return with values outside the enumeration, so a result is defined for
// each input. Without a default label the compiler can warn when an enumerator is added.
look::Status linkCheckStatus(core::CheckStatus status) {
  switch (status) {
    case core::CheckStatus::Pass: return look::Status::Ok;
    case core::CheckStatus::Warning: return look::Status::Warning;
    case core::CheckStatus::Failure: return look::Status::Fault;
    case core::CheckStatus::Skipped: break;
  }
  return look::Status::Stored;
}

namespace {

// Draws a check's result as a status chip over the row's background (selection included).
class ResultChipDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The style first draws the cell with its text taken out, which gives background and selection;
  // with the text left in, the word would appear under the chip as well.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString word = plain.text;
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : nullptr;
    if (style != nullptr) style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    const auto status = static_cast<look::Status>(index.data(kStatusRole).toInt());
    painter->save();
    // The chip is inset by 10 on the left and 4 on the right, so a cell 120 wide leaves it 106.
    look::drawChip(*painter, option.rect.adjusted(10, 0, -4, 0), status, word, option.font);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QSize chip = look::chipSize(index.data(Qt::DisplayRole).toString(), option.font);
    // The 16 extra pixels cover the 14 that paint takes off: a chip 90 wide asks for a cell of
    // 106.
    return size.expandedTo(QSize(chip.width() + 16, chip.height()));
  }
};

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
  results_ = new QTreeWidget(this);
  results_->setObjectName(QStringLiteral("linkCheckResults"));
  results_->setHeaderLabels(
      {text(kTextResultColumn, "Result"), text(kTextCheckColumn, "Check"), text(kTextFoundColumn, "Found")});
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setAllColumnsShowFocus(true);
  // A view does not take ownership of its delegate, so the list is also made its parent and
  // deletes it.
  results_->setItemDelegateForColumn(kResultColumn, new ResultChipDelegate(results_));
  results_->setVisible(false);
  layout->addWidget(results_, 3);  // the rows take more of the page than the text
  view_ = new QPlainTextEdit(this);
  view_->setObjectName(QStringLiteral("linkCheckReport"));
  view_->setReadOnly(true);
  view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  layout->addWidget(view_, 2);
  // The state at the time of the click decides. After a stop the worker may still be busy, and a
  // further click then just sets the flag again.
  connect(check_, &QPushButton::clicked, this, [this] { running() ? stopCheck() : startCheck(); });
  applyLook();
}

void LinkCheckPage::applyLook() {
  QFont body = UiFonts::sized(look::scaled(15));
  status_->setFont(body);
  check_->setFont(body);
  look::styleTouchButton(check_);
  check_->setMinimumWidth(look::scaled(180));
  look::styleList(results_);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(look::scaled(14));
  view_->setFont(fixed);
  // Measured after styleList, so that the widths follow whatever font the list has by then.
  const QFontMetrics fm(results_->font());
  int chip = 0;
  for (const auto s :
       {core::CheckStatus::Pass, core::CheckStatus::Warning, core::CheckStatus::Failure, core::CheckStatus::Skipped})
    chip = std::max(chip, look::chipSize(QString::fromStdString(core::StatusWord(s)), results_->font()).width());
  // Fits the widest of the four status chips: widths of 60, 85, 70 and 75 give a column of 109.
  results_->setColumnWidth(kResultColumn, chip + 24);
  results_->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Other programs")) + 40);
}

void LinkCheckPage::showEvent(QShowEvent* event) {
  applyLook();
  QWidget::showEvent(event);
}

// The worker uses members of this page, and destroying a joinable std::thread ends the program, so
// it is cancelled and joined first. A finish still queued is dropped with the object, which is why
// demonstration mode is restored here too. The session must therefore outlive the page.
LinkCheckPage::~LinkCheckPage() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  if (leftDemo_) options_.session->SetDemoMode(true);
}

void LinkCheckPage::startCheck() {
  // Assigning to a joinable std::thread would also end the program, so a second start is ignored.
  if (running()) return;
  // Cleared before the thread starts; a flag left from an earlier stop would cancel the new check.
  cancel_ = false;
  // The check talks to the VCI even in demonstration mode: the mode is left for its run.
  leftDemo_ = options_.session != nullptr && options_.session->DemoMode();
  if (leftDemo_) options_.session->SetDemoMode(false);
  check_->setText(text(kTextStop, "Stop"));
  status_->setText(text(kTextRunning, "Checking..."));
  emit runningChanged(true);
  core::LinkDoctorOptions doctor;
  // The worker gets plain pointers to the bus and to cancel_. Both stay valid because the
  // destructor joins before members are destroyed.
  doctor.bus = options_.bus.get();
  doctor.loaderWaitMs = options_.loaderWaitMs;
  doctor.replyTimeoutMs = options_.replyTimeoutMs;
  doctor.cancel = &cancel_;
  // The label is set later on the page's thread, so the step is copied into a string of its own
  // first. Calls queued by one thread to one object keep their order, so progress posted by the
  // worker comes before finish.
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

// Only asks for the stop: running() stays true until the worker returns and finish has run.
void LinkCheckPage::stopCheck() { cancel_ = true; }

// Does not depend on a run, so a report made elsewhere can be shown; the button's caption and the
// status line are reset as well.
void LinkCheckPage::showReport(core::LinkReport report) {
  report_ = std::move(report);
  reportText_ = core::FormatLinkReport(report_);
  view_->setPlainText(QString::fromStdString(reportText_));
  results_->clear();
  for (const core::CheckResult& c : report_.checks) {
    auto* item = new QTreeWidgetItem(results_);
    item->setText(kResultColumn, QString::fromStdString(core::StatusWord(c.status)));
    // The look is stored beside the word, so the delegate does not have to work it out from the
    // text.
    item->setData(kResultColumn, kStatusRole, static_cast<int>(linkCheckStatus(c.status)));
    item->setText(1, QString::fromStdString(c.name));
    QString found = QString::fromStdString(c.detail);
    // A detail "busy" with the fix "close it" reads "busy - close it"; the tooltip repeats it for
    // when the column cuts it off.
    if (!c.fix.empty()) found += QStringLiteral(" - ") + QString::fromStdString(c.fix);
    item->setText(2, found);
    item->setToolTip(2, found);
  }
  results_->setVisible(!report_.checks.empty());
  status_->setText(text(kTextDone, "Done."));
  check_->setText(text(kTextCheck, "Check the link"));
}

void LinkCheckPage::finish(core::LinkReport report) {
  // Posting this call was the worker's last step, so the join is short. It also makes running()
  // false before the signals, so a receiver can start a new check.
  if (worker_.joinable()) worker_.join();
  // Restored only after the join, when the worker can no longer be using the link.
  if (leftDemo_) options_.session->SetDemoMode(true);
  leftDemo_ = false;
  showReport(std::move(report));
  emit runningChanged(false);
  emit checkFinished();
  core::Trace("ready link check");
}

}  // namespace torqwin::ui
