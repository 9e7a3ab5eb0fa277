#include "ui/screens/list_screen_view.h"

#include "core/texts/res_api.h"
#include "ui/base/frame_context.h"
#include "ui/screens/request_title.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {

CListScreenView::CListScreenView(int templateId, uint32_t titleText, const char* titleFallback, IFrameContext* frame,
                                 core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(templateId, frame, channel, parent), titleText_(titleText), titleFallback_(titleFallback) {
  setWindowTitle(QString::fromStdString(core::TextOr(titleText_, titleFallback_)));
  ensureList();
  connect(list(), &CMultiCtrl::rowClicked, this, &CListScreenView::click);
  connect(list(), &CMultiCtrl::rowActivated, this, &CListScreenView::activateRow);
  connect(list(), &CMultiCtrl::pageChanged, this, &CListScreenView::listPaged);
}

void CListScreenView::LoadRequest() {
  list()->syncPageCapacity();
  const Shown shown = readRequest();
  showRequestTitle(this, shown.title, titleText_, titleFallback_);
  if (shown.help) frame()->setHelpText(QString::fromStdString(*shown.help));
  if (shown.focusRow >= 0) list()->setCurrentRow(shown.focusRow);
  updateWidgets();
  if (shown.focusRow >= 0) list()->setFocus(Qt::OtherFocusReason);
}

void CListScreenView::onPageUp() {
  if (!pageModel(false)) return CDiagView::onPageUp();
  updateWidgets();
}

void CListScreenView::onPageDown() {
  if (!pageModel(true)) return CDiagView::onPageDown();
  updateWidgets();
}

void CListScreenView::updateWidgets() {
  UpdatePagingButtons();
  updateCommands();
  frame()->refreshCommandStates();
  list()->update();
}

}  // namespace torqwin::ui
