#include "ui/base/diag_view.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

#include "core/app/trace.h"
#include "core/catalogue/vehicle_catalogue.h"
#include "core/channel/display_channel.h"
#include "core/settings/text_encoding.h"
#include "platform/paths.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/look.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

core::TextDecoder databaseTextDecoder() {
  return [](std::string_view bytes) { return core::DecodeDatabaseText(bytes).value_or(std::string()); };
}

CDiagView::CDiagView(int templateId, IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CFormViewEx(templateId, frame, parent), channel_(channel) {}

void CDiagView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  const auto buffer = channel_.Buffer();
  // A buffer too short to hold a code leaves the earlier value in place, which is -1 before the
  // first activation.
  if (buffer.size() > core::kOffsetCode) requestCode_ = buffer[core::kOffsetCode];
  setFont(UiFonts::bold20());
  ensureList();
  loadVehicleLogo();
  // The bottom bar keeps the standard diagnostic set; it is installed here when no screen
  // leading into the diagnosis has done it.
  if (frame() != nullptr && !frame()->hasBottomSet()) frame()->setBottomSet(cmd::kStandardDiagnosticSet);
}

CMultiCtrl* CDiagView::ensureList() {
  if (list_ == nullptr) {
    list_ = new CMultiCtrl(this, modelList());
    list_->setDecoder(databaseTextDecoder());
    list_->setGeometry(shownListRect());
    list_->show();
    connect(list_, &CMultiCtrl::pageChanged, this, &CDiagView::refreshPagingButtons);
    // Page keys, the wheel and moving past a page's edge page as the paging buttons do.
    list_->setPager([this](int direction) {
      const int command = direction > 0 ? cmd::kPageDown : cmd::kPageUp;
      if (isCommandEnabled(command)) onCommand(command);
    });
  }
  return list_;
}

void CDiagView::loadVehicleLogo() {
  if (frame() == nullptr) return;
  // The make folder chosen in the vehicle selection (the vehicle data directory ends in the
  // language folder, not the make).
  std::string folder = core::CurrentMakeFolder();
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // For a folder such as "C:\Cars\Make1\" the loop above strips the last separator and this cut
  // leaves "Make1", so the picture is LOGO\Make1.BMP. Without a separator the whole string is the
  // make.
  const size_t cut = folder.find_last_of("\\/");
  const std::string make = cut == std::string::npos ? folder : folder.substr(cut + 1);
  QPixmap logo;
  if (!make.empty()) {
    const std::string path = platform::ResolvePath("LOGO\\" + make + ".BMP");
    logo.load(QString::fromStdString(path));
    if (!logo.isNull()) core::Trace("logo " + make);
  }
  // Also called with an empty pixmap, so the frame is told when there is no picture for this make.
  frame()->setVehicleLogo(logo);
}

void CDiagView::ReleaseChannel() { channel_.ReleaseChannel(); }

// Tells a screen whether the buffer still holds its kind of request; only the code is compared,
// not the rest of the request.
bool CDiagView::IsCurrentRequest() const {
  const auto buffer = channel_.Buffer();
  return buffer.size() > core::kOffsetCode && buffer[core::kOffsetCode] == requestCode_;
}

// OK and Print stay off afterwards, so a screen that offers them must enable them after this call.
void CDiagView::UpdatePagingButtons() {
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  refreshPagingButtons();
}

void CDiagView::refreshPagingButtons() {
  if (list_ == nullptr) return;
  EnableCommand(cmd::kPageUp, !list_->IsFirstPage());
  EnableCommand(cmd::kPageDown, !list_->IsLastPage());
}

// Only the selection on the page is dropped; no answer is sent and the channel is not released
// here.
void CDiagView::onBack() {
  if (list_ != nullptr) {
    list_->list().ClearPageSelection();
    list_->update();
  }
}

void CDiagView::onPageUp() {
  if (list_ != nullptr) list_->PageUp();
  refreshPagingButtons();
}

void CDiagView::onPageDown() {
  if (list_ != nullptr) list_->PageDown();
  refreshPagingButtons();
}

void CDiagView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  if (list_ != nullptr) list_->setGeometry(shownListRect());
  coverList();
}

QRect CDiagView::shownListRect() const {
  // A list over the whole view is capped in width on a wide screen and centred: a row stays
  // one glance wide. Lists placed among other fields keep their place.
  const QRect r = listRect();
  if (r != rect() || r.width() <= look::kMaxTableWidth) return r;
  return QRect(r.left() + (r.width() - look::kMaxTableWidth) / 2, r.top(), look::kMaxTableWidth, r.height());
}

void CDiagView::setBottomCover(int pixels) {
  bottomCover_ = std::max(0, pixels);
  coverList();
}

void CDiagView::coverList() {
  if (list_ == nullptr) return;
  const int coverTop = height() - bottomCover_;
  // The cover is measured from the bottom of the view, but the list wants its own overlap. In a
  // view 600 high with a cover of 80, a list ending at 560 has 560 - 520 = 40 pixels covered, and
  // one ending at 500 has none. The + 1 is needed because QRect::bottom() is the last row inside.
  list_->setCoveredBottom(bottomCover_ > 0 ? std::max(0, list_->geometry().bottom() + 1 - coverTop) : 0);
}

void CDiagView::focusListOnOpen() {
  CMultiCtrl* rows = ensureList();
  rows->setFocus(Qt::OtherFocusReason);
  QTimer::singleShot(0, rows, [this, rows] {
    const QWidget* focused = QApplication::focusWidget();
    if (isVisible() && frame() != nullptr && frame()->activeView() == this && (focused == nullptr || focused == this))
      rows->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace torqwin::ui
