/*
 * Shows the VCI connection page and plays the steps of core::CheckConnectModel, which holds the
 * logic. The dialog is the model's view: the model reports back through the Set... methods, while
 * a click calls Connect or Configure, whose return value is the delay until the next Advance.
 * schedule and step keep that chain going on a single-shot timer until core::kCheckDone comes
 * back. Table, buttons and legend are built only once Create() returns true; until then their
 * pointers are null, and the methods that use them test for it.
 */
#include "ui/setup/check_connect_dlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/diagnosis/diagnosis_session.h"
#include "core/texts/res_api.h"
#include "ui/base/frame_context.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

namespace {

constexpr int kRowHeight = 54;
constexpr int kSerialControl = 3012;
constexpr int kStatusControl = 3013;
constexpr int kConnectControl = 3014;
constexpr int kConfigureControl = 3015;
constexpr int kSerialBitmap = 509;
constexpr int kButtonBitmap = 409;
constexpr int kButtonPressedBitmap = 410;

QString text(uint32_t id) { return QString::fromStdString(core::CheckConnectText(id)); }

constexpr uint32_t kTextTitle = 0x20000261;  // "VCI Connect"

// For the language TH the size grows by 27/15 before scaling and the `bold` argument is ignored:
// 15 becomes 27, and 14 becomes 378 / 15 = 25 in integer division.
QFont labelFont(int pixelSize = 15, bool bold = true) {
  if (core::CResAPI::GetLanguage() == "TH") {
    QFont f(UiFonts::resolveFamily(QStringLiteral("Arial")));
    f.setPixelSize(look::scaled(pixelSize * 27 / 15));
    return f;
  }
  return UiFonts::sized(look::scaled(pixelSize), bold);
}

// A status chip as a widget: the legend names each state with the chip the page shows for it.
class ChipLabel : public QWidget {
 public:
  ChipLabel(const QString& text, look::Status status, QWidget* parent) : QWidget(parent), text_(text), status_(status) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QSize chip = look::chipSize(text_, font());
    return {chip.width(), std::max(chip.height() + 8, look::kMinRowHeight)};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    look::drawChip(p, rect(), status_, text_, font(), Qt::AlignLeft);
  }

 private:
  QString text_;
  look::Status status_;
};

QLabel* cellLabel(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  return label;
}

}  // namespace

// The model is made before the body runs, with this object as its view, so a call from it can meet
// null widget pointers; the Set... methods allow for that. `frame` must not be null here, as its
// session is read.
CCheckConnectDlg::CCheckConnectDlg(IFrameContext* frame, core::IMessageBox& messageBox, QWidget* parent,
                                   core::CheckConnectTimings timings)
    : QWidget(parent),
      frame_(frame),
      model_(std::make_unique<core::CheckConnectModel>(static_cast<core::ICheckConnectView&>(*this), messageBox,
                                                       frame->session().Values(), timings)) {
  setObjectName(QStringLiteral("CCheckConnectDlg"));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CCheckConnectDlg::step);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, kHeaderHeight + 8, 12, 12);
  notReady_ = new QLabel(this);
  notReady_->setWordWrap(true);
  layout->addWidget(notReady_);
  layout->addStretch();
  if (model_->Create()) createWidgets();
  updateWidgets();
  applyLook();
}

CCheckConnectDlg::~CCheckConnectDlg() = default;

void CCheckConnectDlg::createWidgets() {
  // The cast relies on the constructor having installed a QVBoxLayout. The inserts at 0, 1 and 2
  // put table, help and legend above notReady_ and the stretch.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  table_ = new QWidget(this);
  auto* grid = new QGridLayout(table_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  const QString serial = QString::fromStdString(model_->SerialNumber());

  serial_ = new SkinButton(kSerialControl, table_);
  serial_->setBitmaps(kSerialBitmap, kSerialBitmap, kSerialBitmap);  // read-only, not faded
  serial_->setText(serial);
  serial_->setEnabled(false);
  configure_ = new SkinButton(kConfigureControl, table_);
  configure_->setBitmaps(kButtonBitmap, kButtonPressedBitmap, 0);
  configure_->setText(text(core::kTextConfigureButton));
  configure_->setEnabled(false);
  // Another disabled button used as a display; statusText reads the words back from it, and
  // chipStatus goes by them.
  status_ = new SkinButton(kStatusControl, table_);
  status_->setBitmaps(kSerialBitmap, kSerialBitmap, kSerialBitmap);
  status_->setEnabled(false);
  connect_ = new SkinButton(kConnectControl, table_);
  connect_->setBitmaps(kButtonBitmap, kButtonPressedBitmap, 0);
  connect_->setText(text(core::kTextConnectButton));
  QLabel* serialLabel = cellLabel(text(core::kTextSerialLabel), table_);
  QLabel* statusLabel = cellLabel(text(core::kTextStatusLabel), table_);
  for (QLabel* l : {serialLabel, statusLabel}) {
    // labels_ and labelSizes_ must grow together, since applyLook reads them by the same index.
    // The sign of a size carries the weight: 15 is bold, -14 is 14 pixels in plain weight.
    labels_.push_back(l);
    labelSizes_.push_back(15);
  }
  grid->addWidget(serialLabel, 0, 0);
  grid->addWidget(serial_, 0, 1);
  grid->addWidget(configure_, 0, 2, Qt::AlignCenter);
  grid->addWidget(statusLabel, 1, 0);
  grid->addWidget(status_, 1, 1);
  grid->addWidget(connect_, 1, 2, Qt::AlignCenter);
  layout->insertWidget(0, table_);

  auto* help = new QLabel(text(core::kTextHelp), this);
  help->setWordWrap(true);
  labels_.push_back(help);
  labelSizes_.push_back(15);
  layout->insertWidget(1, help);

  auto* legend = new QWidget(this);
  auto* lg = new QGridLayout(legend);
  lg->setColumnStretch(1, 2);
  lg->setColumnStretch(0, 1);
  // left, right and statuses are read by the same index, one legend line each; the statuses must
  // match those chipStatus returns for the same words.
  const uint32_t left[3] = {core::kTextNotFound, core::kTextInRange, core::kTextVciConnected};
  QString notFound = text(core::kTextLegendNotFound);
  notFound.replace(QStringLiteral("%s"), serial);
  const QString right[3] = {notFound, text(core::kTextLegendInRange), text(core::kTextLegendConnected)};
  const look::Status statuses[3] = {look::Status::Fault, look::Status::Warning, look::Status::Ok};
  for (int r = 0; r < 3; ++r) {
    auto* caption = new ChipLabel(text(left[r]), statuses[r], legend);
    QLabel* label = cellLabel(right[r], legend);
    legendChips_.push_back(caption);
    labels_.push_back(label);
    labelSizes_.push_back(-14);  // not bold
    lg->addWidget(caption, r, 0);
    lg->addWidget(label, r, 1);
  }
  layout->insertWidget(2, legend);
  connectWidgets();
}

void CCheckConnectDlg::applyLook() {
  notReady_->setFont(labelFont(15, false));
  for (size_t i = 0; i < labels_.size(); ++i)
    labels_[i]->setFont(labelSizes_[i] > 0 ? labelFont(labelSizes_[i]) : labelFont(-labelSizes_[i], false));
  for (QWidget* chip : legendChips_) {
    chip->setFont(labelFont(15));
    chip->updateGeometry();
  }
  if (table_ == nullptr) return;
  // The 8 is added here and taken off again for the buttons, so they never fall below the touch
  // target, and the grid lines of paintEvent stay visible between them.
  const int rowHeight = std::max(look::scaled(kRowHeight), look::kTouchTarget + 8);
  for (SkinButton* b : {serial_, configure_, status_, connect_}) {
    b->setLabelFont(UiFonts::sized(look::scaled(15), true));
    b->setFixedHeight(rowHeight - 8);
  }
  auto* grid = static_cast<QGridLayout*>(table_->layout());
  for (int r = 0; r < 2; ++r) grid->setRowMinimumHeight(r, rowHeight);
}

void CCheckConnectDlg::showEvent(QShowEvent* event) {
  applyLook();
  QWidget::showEvent(event);
}

// Works by comparing the shown words with the texts of the current language, so a status in other
// words falls through to Stored. An empty status, as before the widgets exist, gives None.
look::Status CCheckConnectDlg::chipStatus() const {
  const QString s = statusText();
  if (s.isEmpty()) return look::Status::None;
  if (s == text(core::kTextVciConnected) || s == text(core::kTextFactoryConnected)) return look::Status::Ok;
  if (s == text(core::kTextInRange)) return look::Status::Warning;
  if (s == text(core::kTextNotFound)) return look::Status::Fault;
  if (s == text(core::kTextConnecting)) return look::Status::Running;
  return look::Status::Stored;
}

void CCheckConnectDlg::connectWidgets() {
  connect(connect_, &SkinButton::clicked, this, &CCheckConnectDlg::onConnect);
  connect(configure_, &SkinButton::clicked, this, &CCheckConnectDlg::onConfig);
}

void CCheckConnectDlg::updateWidgets() {
  notReady_->setVisible(!model_->PageReady());
  notReady_->setText(
      QStringLiteral("No VCI serial number is stored yet: read the VCI's versions under "
                     "\"System Information\" first."));
}

void CCheckConnectDlg::prepare() {
  // Tries Create() again if the constructor's attempt did not make the page ready; a page that is
  // ready is not built a second time.
  if (!model_->PageReady() && !model_->Busy() && model_->Create()) createWidgets();
  updateWidgets();
  model_->Prepare();
}

void CCheckConnectDlg::onConnect() {
  // The enabled state, which the model sets through SetConnectEnabled, decides whether a start is
  // allowed, whoever the caller is.
  if (connect_ == nullptr || !connect_->isEnabled()) return;
  schedule(model_->Connect());
}

void CCheckConnectDlg::onConfig() {
  if (configure_ == nullptr || !configure_->isEnabled()) return;
  schedule(model_->Configure());
}

// Starting a running timer restarts it, so at most one step is pending. kCheckDone returns without
// starting it, which ends the chain.
void CCheckConnectDlg::schedule(int delayMs) {
  if (delayMs == core::kCheckDone) return;
  timer_.start(delayMs);
}

void CCheckConnectDlg::step() { schedule(model_->Advance()); }

QString CCheckConnectDlg::statusText() const { return status_ != nullptr ? status_->text() : QString(); }

QString CCheckConnectDlg::serialText() const { return serial_ != nullptr ? serial_->text() : QString(); }

void CCheckConnectDlg::SetNavigationEnabled(bool enabled) {
  if (frame_ != nullptr) frame_->setNavigationEnabled(enabled);
  emit navigationEnabledChanged(enabled);
}

void CCheckConnectDlg::SetConnectEnabled(bool enabled) {
  if (connect_ != nullptr) connect_->setEnabled(enabled);
}

void CCheckConnectDlg::SetConfigureEnabled(bool enabled) {
  if (configure_ != nullptr) configure_->setEnabled(enabled);
}

void CCheckConnectDlg::SetStatusText(const std::string& text) {
  if (status_ != nullptr) status_->setText(QString::fromStdString(text));
  // The chip in the title strip is drawn by this dialog's paintEvent and not by status_, so the
  // dialog needs a repaint of its own.
  update();
}

void CCheckConnectDlg::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  look::drawTitleStrip(p, width(), kHeaderHeight, QString::fromStdString(core::TextOr(kTextTitle, "VCI Connect")));
  // The connection status as a chip at the strip's right (its words say it, not only the colour).
  if (const look::Status status = chipStatus(); status != look::Status::None) {
    const QFont font = UiFonts::sized(look::scaledUpTo(15, 20), true);
    // The right half of the strip less a margin of 12: at width 800 it starts at x 400 and is 388
    // wide.
    const QRect cell(width() / 2, 0, width() / 2 - 12, kHeaderHeight - 1);
    look::drawChip(p, cell, status, statusText(), font, Qt::AlignRight);
  }
  if (table_ == nullptr) return;
  // Grey grid lines around the cells of the top table.
  p.setPen(QColor(0xC0, 0xC0, 0xC0));
  // Multiplying before dividing keeps the lines from drifting: a table 800 wide gets them at
  // offsets 0, 266, 533 and 800, where steps of 266 would end at 798. They show through because
  // table_ fills no background of its own.
  const QRect t = table_->geometry();
  for (int r = 0; r <= 2; ++r)
    p.drawLine(t.left(), t.top() + r * t.height() / 2, t.right(), t.top() + r * t.height() / 2);
  for (int c = 0; c <= 3; ++c)
    p.drawLine(t.left() + c * t.width() / 3, t.top(), t.left() + c * t.width() / 3, t.bottom());
}

void CCheckConnectDlg::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button; with none focused, it connects.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // A disabled Configure button with the focus falls through to Connect; if that is disabled as
    // well, the key goes to the base class.
    if (configure_ != nullptr && configure_->hasFocus() && configure_->isEnabled()) return onConfig();
    if (connect_ != nullptr && connect_->isEnabled()) return onConnect();
  }
  QWidget::keyPressEvent(event);
}

}  // namespace torqwin::ui
