/*
 * Runs the catalogue scan behind a splash picture and closes some ticks after the scan has ended.
 * The constructor only prepares: it places the dialog, loads the animation and sets up a stopped
 * timer. The first show event starts the animation, the scan thread and the timer. From then on
 * each timeout polls catalogue_.ScanFinished() and passes the answer to ticker_, which decides
 * when to close. The closing step joins the scan thread before accept(), so the caller goes on
 * with no scan running.
 */
#include "ui/catalogue/start_dlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "core/catalogue/catalogue_scanner.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
namespace {

constexpr uint32_t kTextSearching = 0x10000502;
constexpr const char* kAnimation = "logo\\start.gif";

}  // namespace

CStartDlg::CStartDlg(QWidget* parent) : CStartDlg(Options(), parent) {}

// options_ is declared before catalogue_, so it is already filled when the reference is bound from
// it. The dialog does not own the catalogue, which must outlive it.
CStartDlg::CStartDlg(Options options, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      options_(std::move(options)),
      catalogue_(options_.catalogue ? *options_.catalogue : core::Catalogue()),
      ticker_(std::make_unique<core::SplashTicker>()) {
  setObjectName(QStringLiteral("CStartDlg"));
  setModal(true);
  setWindowTitle(QString::fromStdString(core::TextOr(kTextSearching, "Searching vehicle models...")));
  setFixedSize(kWidth, kHeight);
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    move(s->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
  }
  // Comes before the first paint, which prints AppVersion().
  catalogue_.ReadAppVersion();

  // The animation covers the picture's own size at the top-left corner.
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("startAnimation"));
  picture_->move(0, 0);
  movie_ = new QMovie(QString::fromStdString(platform::ResolvePath(kAnimation)), QByteArray(), this);
  if (movie_->isValid()) {
    // Loads the first frame so that currentImage() has a size for the label before the movie runs.
    movie_->jumpToFrame(0);
    picture_->resize(movie_->currentImage().size());
    picture_->setMovie(movie_);
  } else {
    // A hidden picture also moves the text: paintEvent() then starts it at x 48.
    picture_->hide();
  }

  timer_ = new QTimer(this);
  timer_->setInterval(options_.tickMs);
  connect(timer_, &QTimer::timeout, this, &CStartDlg::onTick);
}

CStartDlg::~CStartDlg() {
  // The scan thread ends by itself; a dialog destroyed early waits for it.
  scanner_.reset();
}

int CStartDlg::ticksSinceFinished() const { return ticker_->TicksSinceFinished(); }

void CStartDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog that is hidden and shown again gets another show event; the scan must start once.
  if (started_) return;
  started_ = true;
  if (movie_->isValid()) movie_->start();
  scanner_ = std::make_unique<core::CatalogueScanner>(catalogue_, options_.beforeScan);
  scanner_->Start();
  timer_->start();
}

void CStartDlg::onTick() {
  if (!ticker_->Tick(catalogue_.ScanFinished())) return;
  movie_->stop();
  timer_->stop();
  // The finished flag tells that the scan is over, not that its thread has ended; Join() waits for
  // that.
  if (scanner_) scanner_->Join();
  // Set before accept(), because closeEvent() refuses a close while this is false.
  closing_ = true;
  accept();
}

void CStartDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 0, height());
  background.setColorAt(0, theme::kChromeLight);
  background.setColorAt(1, theme::kChrome);
  p.fillRect(rect(), background);
  p.fillRect(QRect(0, height() - 6, width(), 6), theme::kAccent);

  // An animation 300 wide puts the text at x 332.
  const int left = picture_->isVisible() ? picture_->width() + 32 : 48;
  const int emblem = 96;
  const int top = 150;
  p.drawPixmap(left, top, ArtRegistry::logoPixmap(QSize(emblem, emblem), 2.0));
  p.setPen(theme::kChromeText);
  p.setFont(UiFonts::sized(44, true));
  const QRect name(left + emblem + 20, top, width() - left - emblem - 40, emblem);
  p.drawText(name, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Torqwin"));

  p.setFont(UiFonts::sized(20));
  p.setPen(theme::kChromeMuted);
  const QRect caption(left, top + emblem + 40, width() - left - 40, 40);
  p.drawText(caption, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, caption.width()));
  p.setFont(UiFonts::sized(14));
  // One decimal is kept even for a whole number: 3 is shown as "Version 3.0".
  const QString version = QStringLiteral("Version %1").arg(static_cast<double>(catalogue_.AppVersion()), 0, 'f', 1);
  p.drawText(QRect(left, height() - 60, width() - left - 40, 30), Qt::AlignVCenter | Qt::AlignLeft, version);
}

// The splash cannot be closed by the user: Enter, Escape, clicks and the close button do nothing.
void CStartDlg::keyPressEvent(QKeyEvent* event) { event->accept(); }

void CStartDlg::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CStartDlg::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
  } else {
    event->ignore();
  }
}

// QDialog sends Escape and its default close handling here, so the empty body leaves accept() in
// onTick() as the way out.
void CStartDlg::reject() {}

}  // namespace torqwin::ui
