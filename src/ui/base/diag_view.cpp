#include "ui/base/diag_view.h"

#include <QPixmap>

#include "core/channel/channel_values.h"
#include "core/channel/display_channel.h"
#include "core/settings/text_encoding.h"
#include "platform/paths.h"
#include "ui/base/bottom_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/resources/ui_fonts.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

std::span<uint8_t> DisplayScreenChannel::Buffer() { return core::Display().Buffer(); }
void DisplayScreenChannel::ReleaseChannel() { core::Display().ReleaseChannel(); }

core::TextDecoder DatabaseTextDecoder() {
  return [](std::string_view bytes) { return core::DecodeDatabaseText(bytes).value_or(std::string()); };
}

CDiagView::CDiagView(int templateId, IFrameContext* frame, QWidget* parent) : CFormViewEx(templateId, frame, parent) {}

void CDiagView::OnActivateScreen() {
  CFormViewEx::OnActivateScreen();
  const auto buffer = core::Display().Buffer();
  if (!buffer.empty()) requestCode_ = buffer[core::kOffsetCode];
  setFont(UiFonts::Bold20());
  if (list_ == nullptr) {
    list_ = new CMultiCtrl(this, modelList());
    list_->setDecoder(DatabaseTextDecoder());
    list_->setGeometry(listRect());
    list_->show();
    connect(list_, &CMultiCtrl::pageChanged, this, &CDiagView::UpdatePagingButtons);
  }
  loadVehicleLogo();
  // The bottom bar keeps the standard diagnostic set; it is installed here when no screen
  // leading into the diagnosis has done it.
  if (frame() != nullptr && frame()->bottomBar() != nullptr && !frame()->bottomBar()->hasButtons()) {
    for (int id : {cmd::kOk, cmd::kBack, cmd::kPrint, cmd::kSnapshot, cmd::kPageUp, cmd::kPageDown, cmd::kExit}) {
      frame()->bottomBar()->SetBottomButton(id);
    }
  }
}

void CDiagView::loadVehicleLogo() {
  if (frame() == nullptr) return;
  std::string folder = core::Channel().vehicleDataDirectory;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const size_t cut = folder.find_last_of("\\/");
  const std::string make = cut == std::string::npos ? folder : folder.substr(cut + 1);
  QPixmap logo;
  if (!make.empty()) {
    const std::string path = platform::ResolvePath("LOGO\\" + make + ".BMP");
    logo.load(QString::fromStdString(path));
  }
  frame()->setVehicleLogo(logo);
}

void CDiagView::ReleaseChannel() { core::Display().ReleaseChannel(); }

bool CDiagView::IsCurrentRequest() const {
  const auto buffer = core::Display().Buffer();
  return !buffer.empty() && buffer[core::kOffsetCode] == requestCode_;
}

void CDiagView::UpdatePagingButtons() {
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  if (list_ == nullptr) return;
  EnableCommand(cmd::kPageUp, !list_->IsFirstPage());
  EnableCommand(cmd::kPageDown, !list_->IsLastPage());
}

void CDiagView::OnBack() {
  if (list_ != nullptr) {
    list_->list().ClearPageSelection();
    list_->update();
  }
}

void CDiagView::OnPageUp() {
  if (list_ != nullptr) list_->PageUp();
  UpdatePagingButtons();
}

void CDiagView::OnPageDown() {
  if (list_ != nullptr) list_->PageDown();
  UpdatePagingButtons();
}

void CDiagView::resizeEvent(QResizeEvent* event) {
  CFormViewEx::resizeEvent(event);
  if (list_ != nullptr) list_->setGeometry(listRect());
}

}  // namespace torqwin::ui
