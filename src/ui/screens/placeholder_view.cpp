/*
 * Shows a centred card with an emblem, a title and a note in place of a full screen. The screen
 * table row supplies the id, title, icon and object name, and the model supplies the last request
 * code that decides the note's wording. Loading a request lets the model handle it first and then
 * refreshes the texts. Back asks for confirmation before it aborts the diagnosis and goes to the
 * main page.
 */
#include "ui/screens/placeholder_view.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/base/frame_context.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
namespace {

// A string_view need not end in a null, so its size is passed explicitly.
QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The rounded card behind the emblem and the texts.
class Card : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen is 2 wide and centred on the path, so an inset of 1 keeps the whole border inside
    // the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    p.fillPath(path, theme::kRowAlt);
    p.setPen(QPen(theme::kLine, 2));
    p.drawPath(path);
  }
};

}  // namespace

CPlaceholderView::CPlaceholderView(const core::ScreenRow& row, IFrameContext* frame, core::IScreenChannel& channel,
                                   QWidget* parent)
    : CFormViewEx(row.id, frame, parent), model_(channel, row), icon_(latin1(row.icon)) {
  setObjectName(latin1(row.className));
  setWindowTitle(latin1(row.title));
  createWidgets();
  updateWidgets();
}

void CPlaceholderView::createWidgets() {
  card_ = new Card(this);
  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(28, 28, 28, 24);
  layout->setSpacing(12);
  emblem_ = new QLabel(card_);
  emblem_->setAlignment(Qt::AlignCenter);
  const int circle = 96;
  // The pixmap has 192 device pixels for 96 logical ones, which keeps it sharp on high-density
  // displays. The painting below uses logical units.
  QPixmap disc(circle * 2, circle * 2);
  disc.setDevicePixelRatio(2.0);
  disc.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the pixmap before the label
    // takes it.
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kChrome);
    p.drawEllipse(QRect(0, 0, circle, circle));
    // Integer division gives 96 * 55 / 100 = 52, so the icon starts at (96 - 52) / 2 + 1 = 23.
    const int icon = circle * 55 / 100;
    p.drawPixmap((circle - icon) / 2 + 1, (circle - icon) / 2 + 1,
                 ArtRegistry::iconPixmap(icon_, theme::kChromeText, QSize(icon, icon), 2.0));
  }
  emblem_->setPixmap(disc);
  title_ = new QLabel(card_);
  title_->setAlignment(Qt::AlignCenter);
  title_->setFont(UiFonts::sized(24, true));
  note_ = new QLabel(card_);
  note_->setObjectName(QStringLiteral("placeholderNote"));
  note_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  note_->setWordWrap(true);
  note_->setFont(UiFonts::sized(15));
  QPalette muted = note_->palette();
  muted.setColor(QPalette::WindowText, theme::kMuted);
  note_->setPalette(muted);
  layout->addWidget(emblem_);
  layout->addWidget(title_);
  // The stretch of 1 gives the note the height left over by emblem and title.
  layout->addWidget(note_, 1);
}

void CPlaceholderView::updateWidgets() {
  title_->setText(windowTitle());
  note_->setText(note());
  setAccessibleDescription(note());
}

QString CPlaceholderView::note() const {
  // Until the model has a request code, the note describes the screen itself; afterwards it names
  // that code.
  if (model_.LastRequestCode() == core::kNoRequest) {
    return QStringLiteral("This screen comes with a later version of Torqwin.");
  }
  return QStringLiteral(
             "The diagnostic program asked for a screen this version cannot show yet (request %1). "
             "It was answered as if you had left the screen, and the program goes on.")
      .arg(model_.LastRequestCode());
}

void CPlaceholderView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) frame()->SetGuideText(QString());
  updateWidgets();
}

void CPlaceholderView::LoadRequest() {
  model_.LoadRequest();
  updateWidgets();
}

void CPlaceholderView::onBack() {
  CFormViewEx::onBack();
  // If the user declines, or there is no frame, the screen stays and the diagnosis is not aborted.
  // Otherwise the abort comes before the switch.
  if (frame() != nullptr && frame()->confirmTopBarNavigation()) {
    frame()->AbortDiagnosis();
    frame()->SwitchScreen(core::screen::kMainPage, true);
  }
}

void CPlaceholderView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  // The card keeps at least 24 free on each side and grows to 560 by 330 at most. A view of 1000
  // by 600 puts it at (220, 135). At 208 or less in either direction the card would be 160 or
  // smaller, and it is hidden.
  const int w = std::min(width() - 48, 560);
  const int h = std::min(height() - 48, 330);
  card_->setVisible(w > 160 && h > 160);
  card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void CPlaceholderView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::kPage);
}

}  // namespace torqwin::ui
