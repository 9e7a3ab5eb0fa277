/*
 * Shows one store item on a page of its own: logo, name with version, and two read-only texts
 * under headings. It asks the server for nothing; each activation reads the item the store left in
 * the session, so that hand-over has to come before the switch to this screen. Back returns to the
 * store.
 */
#include "ui/online/software_version_view.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include "core/diagnosis/diagnosis_session.h"
#include "core/texts/res_api.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/ui_fonts.h"

namespace torqwin::ui {
namespace {

QString text(uint32_t id, const char* fallback) { return QString::fromStdString(core::TextOr(id, fallback)); }

}  // namespace

CSoftwareStoreMakerVersionView::CSoftwareStoreMakerVersionView(IFrameContext* frame, QWidget* parent)
    : CFormViewEx(kScreenId, frame, parent) {
  setObjectName(QStringLiteral("CSoftwareStoreMakerVersionView"));
  createWidgets();
}

void CSoftwareStoreMakerVersionView::createWidgets() {
  logo_ = new QLabel(this);
  logo_->setScaledContents(true);
  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("nameLabel"));
  name_->setFont(UiFonts::sized(20, true));
  heading_ = new QLabel(text(0x10000029, "Software information"), this);
  heading_->setFont(UiFonts::sized(16, true));
  secondHeading_ = new QLabel(text(0x1000002A, "What is new"), this);
  secondHeading_->setFont(UiFonts::sized(16, true));
  // The loop runs over the addresses of the members, so it fills first_ and second_ themselves and
  // not copies of the pointers.
  for (QPlainTextEdit** box : {&first_, &second_}) {
    *box = new QPlainTextEdit(this);
    (*box)->setReadOnly(true);
    (*box)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (*box)->setFont(UiFonts::defaultText());
  }
  first_->setObjectName(QStringLiteral("firstText"));
  second_->setObjectName(QStringLiteral("secondText"));
  setWindowTitle(text(0x10000029, "Software information"));
  layoutWidgets();
}

void CSoftwareStoreMakerVersionView::layoutWidgets() {
  const int t = kHeaderHeight + 10, l = 20, w = std::max(0, width() - 40);
  logo_->setGeometry(l, t, 90, 82);
  name_->setGeometry(l + 110, t + 20, std::max(0, w - 110), 40);
  // The boxes share what the fixed parts leave. With t at 58 and a height of 658, each gets (658 -
  // 58 - 200) / 2 = 200: the first runs from 184 to 384, the second from 422 to 622, and 36 pixels
  // stay free below.
  const int boxHeight = std::max(0, (height() - t - 120 - 80) / 2);
  heading_->setGeometry(l, t + 96, w, 28);
  first_->setGeometry(l, t + 126, w, boxHeight);
  secondHeading_->setGeometry(l, first_->geometry().bottom() + 8, w, 28);
  second_->setGeometry(l, secondHeading_->geometry().bottom() + 4, w, boxHeight);
}

void CSoftwareStoreMakerVersionView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  layoutWidgets();
}

void CSoftwareStoreMakerVersionView::paintEvent(QPaintEvent* event) {
  CFormViewEx::paintEvent(event);
  QPainter p(this);
  paintTitleHeader(p, kHeaderHeight);
}

void CSoftwareStoreMakerVersionView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  if (frame() != nullptr) frame()->setBottomSet(cmd::kStandardDiagnosticSet);
  EnableCommand(cmd::kBack, true);
  // These commands have no use on this page, so they are switched off each time it is activated.
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  updateWidgets();
  // With the focus in the first text, the keyboard scrolls it without a click.
  first_->setFocus(Qt::OtherFocusReason);
}

void CSoftwareStoreMakerVersionView::updateWidgets() {
  // What the store handed over before it switched here.
  const core::StoreItemDetails none;
  // Without a frame the empty item is used, which clears the fields.
  const core::StoreItemDetails& d = frame() != nullptr ? frame()->session().StoreItem() : none;
  logo_->setPixmap(QPixmap(QString::fromStdString(d.logoPath)));
  name_->setText(QString::fromStdString(d.name) + QStringLiteral("  ") + QString::fromStdString(d.version));
  // Set as plain text, so markup characters in the server's answer appear as they are.
  first_->setPlainText(QString::fromStdString(d.first));
  second_->setPlainText(QString::fromStdString(d.second));
}

void CSoftwareStoreMakerVersionView::onBack() {
  CFormViewEx::onBack();
  if (frame() != nullptr) frame()->SwitchScreen(core::screen::kSoftwareStore, false);
}

}  // namespace torqwin::ui
