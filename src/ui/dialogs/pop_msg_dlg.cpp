#include "ui/dialogs/pop_msg_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>

#include "core/app/trace.h"
#include "core/texts/res_api.h"
#include "ui/resources/art_registry.h"
#include "ui/resources/theme.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {
namespace {

constexpr int kBackground = 304;
constexpr int kOneButtonBitmap = 320;
constexpr int kButtonNormal = 407;
constexpr int kButtonPressed = 408;
constexpr int kButtonTop = 163;
constexpr int kButtonWidth = 232;
constexpr int kButtonHeight = 77;

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

}  // namespace

PopMsgDlg::PopMsgDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setModal(true);
  setObjectName(QStringLiteral("PopMsgDlg"));
  createWidgets();
  connectWidgets();
  updateWidgets();
}

void PopMsgDlg::createWidgets() {
  // The dialog takes the size of its background picture, and the fixed button coordinates in
  // updateWidgets() are positions on it.
  setFixedSize(ArtRegistry::nominalSize(kBackground));

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The label follows the width of the view, so long lines wrap and only vertical scrolling is
  // needed.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Keeps the keyboard focus on the buttons.
  scroll_->setFocusPolicy(Qt::NoFocus);
  text_ = new QLabel(scroll_);
  text_->setObjectName(QStringLiteral("PopMsgText"));
  text_->setWordWrap(true);
  text_->setFont(UiFonts::defaultText());
  // A message that contains angle brackets is shown as written, not read as markup.
  text_->setTextFormat(Qt::PlainText);
  text_->setAutoFillBackground(true);
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Window, theme::kPage);
  pal.setColor(QPalette::WindowText, theme::kText);
  text_->setPalette(pal);
  scroll_->setPalette(pal);
  scroll_->setWidget(text_);

  first_ = new SkinButton(kFirstButton, this);
  first_->setText(text(0x10000002, "Yes"));
  second_ = new SkinButton(kSecondButton, this);
  second_->setText(text(0x10000003, "No"));
  for (SkinButton* b : {first_, second_}) b->setLabelFont(UiFonts::sized(20, true));
}

void PopMsgDlg::connectWidgets() {
  connect(first_, &SkinButton::clicked, this, [this] { done(1); });
  connect(second_, &SkinButton::clicked, this, [this] { done(2); });
}

void PopMsgDlg::updateWidgets() {
  const int w = width();
  const int h = height();
  if (longText_) {
    scroll_->setGeometry(15, 20 + 6, w - 30, h - 85 - 6);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = UiFonts::defaultText();
    if (core::CResAPI::GetLanguage() == "TH") {
      f = QFont(UiFonts::resolveFamily(QStringLiteral("Arial")));
      f.setPixelSize(27);
    }
    text_->setFont(f);
  } else {
    scroll_->setGeometry(10, 30, w - 20, h - 120);
    text_->setAlignment(Qt::AlignCenter);
    text_->setFont(UiFonts::defaultText());
  }
  if (buttonCount_ == 1) {
    // As large as each button of the two-button box, centred under the text.
    first_->setBitmaps(kOneButtonBitmap, kOneButtonBitmap, 0);
    first_->setLabelFont(UiFonts::sized(20, true));
    first_->setGeometry((w - kButtonWidth) / 2, kButtonTop, kButtonWidth, kButtonHeight);
    second_->hide();
  } else {
    first_->setBitmaps(kButtonNormal, kButtonPressed, 0);
    first_->setLabelFont(UiFonts::sized(20, true));
    first_->setGeometry(6, kButtonTop, kButtonWidth, kButtonHeight);
    second_->setBitmaps(kButtonNormal, kButtonPressed, 0);
    second_->setGeometry(240, kButtonTop, kButtonWidth, kButtonHeight);
    second_->show();
  }
}

void PopMsgDlg::SetMessage(const QString& message) {
  QString shown = message;
  // Each CR LF pair becomes a single line break.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text_->setText(shown);
}

bool PopMsgDlg::SetButtonCount(int count) {
  if (count != 1 && count != 2) return false;
  buttonCount_ = count;
  updateWidgets();
  return true;
}

void PopMsgDlg::SetLongTextMode(bool on) {
  longText_ = on;
  updateWidgets();
}

// Any result other than 1 counts as the second answer, for example the 0 that QDialog::reject()
// gives.
int PopMsgDlg::DoModal() { return exec() == 1 ? 1 : 2; }

void PopMsgDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, ArtRegistry::pixmap(kBackground, size(), devicePixelRatioF()));
}

void PopMsgDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  core::Trace("message box");
  // Centred over the main window when there is one, else on its screen.
  const QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
  QRect area =
      anchor && anchor->isVisible() ? anchor->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
  if (area.isValid()) move(area.center() - rect().center());
  (secondFocused_ && buttonCount_ == 2 ? second_ : first_)->setFocus(Qt::OtherFocusReason);
}

void PopMsgDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: done(2); return;
    case Qt::Key_Left: first_->setFocus(Qt::TabFocusReason); return;
    case Qt::Key_Right:
      // With one button the second is hidden and Right does nothing.
      if (second_->isVisible()) second_->setFocus(Qt::TabFocusReason);
      return;
    default: QDialog::keyPressEvent(event);
  }
}

void PopMsgDlg::closeEvent(QCloseEvent* event) {
  // The event is refused and the dialog ends through done(2) instead, so a close gives the same
  // result as Escape.
  event->ignore();
  done(2);
}

}  // namespace torqwin::ui
