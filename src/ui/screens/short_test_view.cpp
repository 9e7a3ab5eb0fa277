#include "ui/screens/short_test_view.h"

#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/frame_context.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

CShortTestView::CShortTestView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CListScreenView(kScreenId, core::kTextQuickTestTitle, "Quick test", frame, channel, parent),
      model_(channel, items_, databaseTextDecoder()) {
  list()->setChipColumn(1, &look::resultStatus);  // a fault red, OK green, a running check blue
}

void CShortTestView::OnActivateScreen() {
  CListScreenView::OnActivateScreen();
  model_.Activate();
  list()->SetColumns(2, false);
  CButtonBar* bar = frame()->buttonBar();
  bar->AddButton(kToggle, false);
  bar->SetButtonBitmaps(kToggle, 409, 410, 471);
  bar->ShowButton(kToggle, model_.ToggleShown());
  // The screen opens on a visible focus row.
  focusListOnOpen();
}

// Each request is answered at once: no help text, and the focus row stays where the user left it.
CListScreenView::Shown CShortTestView::readRequest() {
  model_.LoadRequest();
  return {model_.Title()};
}

void CShortTestView::click(int row) {
  model_.ClickRow(row);
  // A click repaints the table only; the bar keeps its state.
  list()->update();
}

void CShortTestView::updateCommands() {
  CButtonBar* bar = frame()->buttonBar();
  const char* fallback = model_.ToggleOn() ? "Stop" : "Activate";
  bar->SetButtonLabel(kToggle, QString::fromStdString(core::TextOr(model_.ToggleLabel(), fallback)));
  if (model_.ToggleShown()) bar->setButtonEnabled(kToggle, model_.ToggleEnabled());
  if (SkinButton* toggle = bar->GetButton(kToggle)) toggle->setEmphasised(model_.ToggleShown() && model_.ToggleOn());
}

void CShortTestView::onBack() {
  model_.Back();
  updateWidgets();
}

void CShortTestView::onOtherCommand(int id) {
  if (id == kToggle && model_.Toggle()) updateWidgets();
}

}  // namespace torqwin::ui
