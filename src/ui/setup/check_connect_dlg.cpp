/*
 * Shows the VCI connection page and drives its model with a timer. A press on Connect or Configure
 * calls the model, which answers with a delay in milliseconds; the timer then calls the model's
 * next step, and this repeats until the model answers kCheckDone. In the other direction the model
 * changes buttons, status text and navigation through the Set methods. The control pointers stay
 * null until createWidgets has run, which happens in the constructor or later in prepare, so
 * methods that can be called earlier test them first.
 */
#include "ui/setup/check_connect_dlg.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/texts/res_api.h"
#include "ui/base/frame_context.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

namespace {

// Both table rows get this minimum height. The buttons are 8 pixels lower, 54 - 8 = 46, which
// leaves room for the grid lines that paintEvent draws around them.
constexpr int kRowHeight = 54;
constexpr int kSerialControl = 3012;
constexpr int kStatusControl = 3013;
constexpr int kConnectControl = 3014;
constexpr int kConfigureControl = 3015;
constexpr int kSerialBitmap = 509;
constexpr int kButtonBitmap = 409;
constexpr int kButtonPressedBitmap = 410;

QString text(uint32_t id) { return QString::fromStdString(core::CheckConnectText(id)); }

// The language is read at the time of the call, so a label keeps the font of the language that was
// active when it was created. TH gets its own family and a size in pixels.
QFont labelFont() {
  if (core::CResAPI::GetLanguage() == "TH") {
    QFont f(UiFonts::resolveFamily(QStringLiteral("Arial")));
    f.setPixelSize(27);
    return f;
  }
  return UiFonts::sized(15, true);
}

QLabel* cellLabel(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setFont(labelFont());
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  return label;
}

}  // namespace

CCheckConnectDlg::CCheckConnectDlg(IFrameContext* frame, core::IMessageBox& messageBox, QWidget* parent,
                                   core::CheckConnectTimings timings)
    : QWidget(parent),
      frame_(frame),
      model_(std::make_unique<core::CheckConnectModel>(static_cast<core::ICheckConnectView&>(*this), messageBox,
                                                       timings)) {
  setObjectName(QStringLiteral("CCheckConnectDlg"));
  // A plain child widget does not fill its own background; without this flag the white set in the
  // palette below would not be painted.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  // Single-shot, because the model chooses the wait before each step anew; schedule starts the
  // timer again when another step is due.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CCheckConnectDlg::step);
  auto* layout = new QVBoxLayout(this);
  notReady_ = new QLabel(this);
  notReady_->setWordWrap(true);
  layout->addWidget(notReady_);
  layout->addStretch();
  // When Create fails, the page consists of the notReady_ label alone, and prepare tries again
  // later.
  if (model_->Create()) createWidgets();
  updateWidgets();
}

CCheckConnectDlg::~CCheckConnectDlg() = default;

// Builds the serial and status table, the help text and the legend. The fixed positions 0, 1 and 2
// in the layout put them above the notReady_ label and the stretch that the constructor has
// already added, so the order on screen is the same whether this runs at once or later from
// prepare.
void CCheckConnectDlg::createWidgets() {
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
  // Configure and the two display fields start disabled. Configure becomes usable when the model
  // calls SetConfigureEnabled; the display fields are never enabled here.
  configure_->setEnabled(false);
  status_ = new SkinButton(kStatusControl, table_);
  status_->setBitmaps(kSerialBitmap, kSerialBitmap, kSerialBitmap);
  status_->setEnabled(false);
  connect_ = new SkinButton(kConnectControl, table_);
  connect_->setBitmaps(kButtonBitmap, kButtonPressedBitmap, 0);
  connect_->setText(text(core::kTextConnectButton));
  for (SkinButton* b : {serial_, configure_, status_, connect_}) {
    b->setLabelFont(UiFonts::sized(15, true));
    b->setFixedHeight(kRowHeight - 8);
  }
  grid->addWidget(cellLabel(text(core::kTextSerialLabel), table_), 0, 0);
  grid->addWidget(serial_, 0, 1);
  grid->addWidget(configure_, 0, 2, Qt::AlignCenter);
  grid->addWidget(cellLabel(text(core::kTextStatusLabel), table_), 1, 0);
  grid->addWidget(status_, 1, 1);
  grid->addWidget(connect_, 1, 2, Qt::AlignCenter);
  for (int r = 0; r < 2; ++r) grid->setRowMinimumHeight(r, kRowHeight);
  layout->insertWidget(0, table_);

  auto* help = new QLabel(text(core::kTextHelp), this);
  help->setWordWrap(true);
  help->setFont(labelFont());
  layout->insertWidget(1, help);

  auto* legend = new QWidget(this);
  auto* lg = new QGridLayout(legend);
  lg->setColumnStretch(1, 2);
  lg->setColumnStretch(0, 1);
  // The legend pairs left[r] with right[r], so both arrays must keep the same order.
  const uint32_t left[3] = {core::kTextNotFound, core::kTextInRange, core::kTextVciConnected};
  // The text holds a printf-style mark, but it is filled by plain text replacement, so other
  // percent signs in a translation do no harm.
  QString notFound = text(core::kTextLegendNotFound);
  notFound.replace(QStringLiteral("%s"), serial);
  const QString right[3] = {notFound, text(core::kTextLegendInRange), text(core::kTextLegendConnected)};
  for (int r = 0; r < 3; ++r) {
    lg->addWidget(cellLabel(text(left[r]), legend), r, 0);
    QLabel* label = cellLabel(right[r], legend);
    // Replaces the font that cellLabel has set, so the explanations appear smaller than the status
    // names beside them.
    label->setFont(UiFonts::sized(14));
    lg->addWidget(label, r, 1);
  }
  layout->insertWidget(2, legend);
  connectWidgets();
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

// Create is tried again only while the page is not ready and no sequence is running. updateWidgets
// follows it so that the notReady_ label reflects the new state, and the model's Prepare comes
// last, when the controls it may change exist.
void CCheckConnectDlg::prepare() {
  if (!model_->PageReady() && !model_->Busy() && model_->Create()) createWidgets();
  updateWidgets();
  model_->Prepare();
}

void CCheckConnectDlg::onConnect() {
  // This method is public, so it can be called while the button is missing or disabled; the call
  // then has no effect and a running sequence is not started twice through a disabled button.
  if (connect_ == nullptr || !connect_->isEnabled()) return;
  schedule(model_->Connect());
}

void CCheckConnectDlg::onConfig() {
  if (configure_ == nullptr || !configure_->isEnabled()) return;
  schedule(model_->Configure());
}

// Ends the chain on kCheckDone, otherwise arms the next step. Starting a QTimer that is already
// running restarts it, so at most one step is pending at a time.
void CCheckConnectDlg::schedule(int delayMs) {
  if (delayMs == core::kCheckDone) return;
  timer_.start(delayMs);
}

// One link of the chain: if Advance returns 200, the next call comes about 200 ms later, with the
// event loop free in between.
void CCheckConnectDlg::step() { schedule(model_->Advance()); }

QString CCheckConnectDlg::statusText() const { return status_ != nullptr ? status_->text() : QString(); }

QString CCheckConnectDlg::serialText() const { return serial_ != nullptr ? serial_->text() : QString(); }

// The signal is emitted even without a frame, so a listener such as the side list of the settings
// screen follows the state in either case.
void CCheckConnectDlg::SetNavigationEnabled(bool enabled) {
  if (frame_ != nullptr) frame_->setNavigationEnabled(enabled);
  emit navigationEnabledChanged(enabled);
}

// A call that arrives before createWidgets has run is dropped and not repeated later; the same
// holds for the next two methods.
void CCheckConnectDlg::SetConnectEnabled(bool enabled) {
  if (connect_ != nullptr) connect_->setEnabled(enabled);
}

void CCheckConnectDlg::SetConfigureEnabled(bool enabled) {
  if (configure_ != nullptr) configure_->setEnabled(enabled);
}

void CCheckConnectDlg::SetStatusText(const std::string& text) {
  if (status_ != nullptr) status_->setText(QString::fromStdString(text));
}

void CCheckConnectDlg::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (table_ == nullptr) return;
  // Grey grid lines around the cells of the top table.
  QPainter p(this);
  p.setPen(QColor(0xC0, 0xC0, 0xC0));
  const QRect t = table_->geometry();
  // Multiplying before dividing keeps the last line on the table's edge. With a height of 109 the
  // lines lie 0, 54 and 109 pixels below the top; dividing first would put the last one at 108.
  // The columns work the same way in thirds.
  for (int r = 0; r <= 2; ++r)
    p.drawLine(t.left(), t.top() + r * t.height() / 2, t.right(), t.top() + r * t.height() / 2);
  for (int c = 0; c <= 3; ++c)
    p.drawLine(t.left() + c * t.width() / 3, t.top(), t.left() + c * t.width() / 3, t.bottom());
}

void CCheckConnectDlg::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button; with none focused, it connects.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Configure must be tested first, since the Connect branch does not look at the focus and
    // would take the key from it. If neither button can act, the base class ignores the event and
    // Qt passes it on to the parent widget.
    if (configure_ != nullptr && configure_->hasFocus() && configure_->isEnabled()) return onConfig();
    if (connect_ != nullptr && connect_->isEnabled()) return onConnect();
  }
  QWidget::keyPressEvent(event);
}

}  // namespace torqwin::ui
