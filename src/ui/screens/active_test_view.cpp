/*
 * Shows the rows and test buttons of an actuator test and passes button presses and row picks to
 * model_. For each request the model loads first, then updateWidgets copies its title, buttons,
 * columns and help text to the widgets. Keys still waiting are sent on by a 50 ms timer, which a
 * request or a queued press starts and which stops when PumpKeys returns 0 or the screen is left.
 * rows_ is shared by the model and the base class, which gets it through modelList.
 */
#include "ui/screens/active_test_view.h"

#include <algorithm>

#include "core/screens/quick_test_model.h"
#include "core/texts/res_api.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/widgets/multi_ctrl.h"
#include "ui/widgets/skin_button.h"

namespace torqwin::ui {

namespace {

// The Stop text of the language and "OFF" must match the whole caption, while "Stop" needs to
// match only its beginning. So "stop pump" passes by its prefix and "Off" by the last test, but
// "Offset" passes neither of those two.
bool isStopCaption(const QString& caption) {
  const QString stop = QString::fromStdString(core::TextOr(core::kTextStop, "Stop"));
  return caption.compare(stop, Qt::CaseInsensitive) == 0 ||
         caption.startsWith(QLatin1String("Stop"), Qt::CaseInsensitive) ||
         caption.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0;
}

}  // namespace

CActiveTestView::CActiveTestView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent),
      model_(channel, rows_, frame->navigationTrail(), databaseTextDecoder()) {
  setWindowTitle(QString::fromStdString(core::TextOr(core::kTextActuatorTitle, "Function test")));
  keyPump_.setInterval(50);
  connect(&keyPump_, &QTimer::timeout, this, [this] {
    if (model_.PumpKeys() == 0) keyPump_.stop();
  });
}

void CActiveTestView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  // Connected at the first activation only; connecting again on each visit would run choose
  // several times per click.
  if (!listConfigured_) {
    listConfigured_ = true;
    connectWidgets();
  }
  model_.Enter();
  frame()->setHelpText(QString());
  // Forgets the count of an earlier visit, so the first request with buttons fills the bar again
  // even when their number is the same as before.
  barButtons_ = 0;
  EnableCommand(cmd::kBack, false);
  EnableCommand(cmd::kOk, false);
  EnableCommand(cmd::kPrint, false);
  // The screen opens on a visible current row: the rows take the focus (Enter on a row is the row
  // pick a waiting program asks for; the test buttons keep their function keys).
  focusListOnOpen();
}

void CActiveTestView::connectWidgets() {
  list()->setChipColumn(1, &look::resultStatus);  // an output switched on shows a blue "ON" chip
  connect(list(), &CMultiCtrl::rowClicked, this, &CActiveTestView::choose);
  connect(list(), &CMultiCtrl::rowActivated, this, &CActiveTestView::choose);
}

void CActiveTestView::LoadRequest() {
  model_.LoadRequest();
  // Starting a running QTimer begins its interval anew, so requests coming faster than every 50 ms
  // would keep putting the pump off without the isActive check.
  if (model_.WaitingKeys() > 0 && !keyPump_.isActive()) keyPump_.start();
  updateWidgets();
}

void CActiveTestView::updateWidgets() {
  const QString title = model_.Title().empty()
                            ? QString::fromStdString(core::TextOr(core::kTextActuatorTitle, "Function test"))
                            : QString::fromStdString(model_.Title());
  if (title != windowTitle()) {
    setWindowTitle(title);
    frame()->setTitleText(title);
  }
  CButtonBar* bar = frame()->buttonBar();
  const auto& buttons = model_.Buttons();
  const int count = static_cast<int>(buttons.size());
  if (count != barButtons_) {
    // The bar is filled again only when the number of test buttons changes.
    for (int i = 0; i < core::kMaxFunctionButtons; ++i) {
      if (bar->GetButton(core::kFirstFunctionCommand + i) == nullptr)
        bar->AddButton(core::kFirstFunctionCommand + i, false);
    }
    // All the test buttons are added up front and only the first `count` are shown: with 3 tests,
    // indexes 0 to 2 are visible and the rest hidden.
    for (int i = 0; i < core::kMaxFunctionButtons; ++i) bar->ShowButton(core::kFirstFunctionCommand + i, i < count);
    barButtons_ = count;
  }
  // With every button enabled nothing is emphasised, not even a button captioned Stop.
  const bool anyDisabled =
      std::any_of(buttons.begin(), buttons.end(), [](const auto& button) { return !button.enabled; });
  for (int i = 0; i < count; ++i) {
    const int id = core::kFirstFunctionCommand + i;
    const QString caption = QString::fromStdString(buttons[static_cast<size_t>(i)].caption);
    if (SkinButton* b = bar->GetButton(id)) {
      if (b->text() != caption) b->setText(caption);
      // While an output runs (another button is off) its Stop stands out.
      b->setEmphasised(isStopCaption(caption) && buttons[static_cast<size_t>(i)].enabled && anyDisabled);
    }
  }
  list()->SetColumns(model_.Columns(), false);
  // The widths depend on the list's present width, so they are worked out again at each update.
  const auto widths = model_.ColumnWidths(list()->width());
  for (size_t c = 0; c < widths.size(); ++c) list()->SetColumnWidth(static_cast<int>(c), widths[c], false);
  if (model_.Headers().empty()) {
    list()->SetHeaderText(0, QString::fromStdString(core::TextOr(0x10000245, "Name")));
    list()->SetHeaderText(1, QString::fromStdString(core::TextOr(0x10000246, "Value")));
    list()->SetHeaderText(2, QString::fromStdString(core::TextOr(0x10000247, "Unit")));
  } else {
    for (size_t c = 0; c < model_.Headers().size(); ++c) {
      list()->SetHeaderText(static_cast<int>(c), QString::fromStdString(model_.Headers()[c]));
    }
  }
  if (model_.HelpChanged()) frame()->setHelpText(QString::fromStdString(model_.HelpText()));
  list()->syncPageCapacity();
  UpdatePagingButtons();
  EnableCommand(cmd::kBack, false);
  EnableCommand(cmd::kPrint, false);
  frame()->refreshCommandStates();
  list()->update();
}

// An index within the command range but beyond the present buttons is refused here and not passed
// to the base class: with 3 buttons, index 3 gives false.
bool CActiveTestView::handlesCommand(int id) const {
  const int index = id - core::kFirstFunctionCommand;
  if (index >= 0 && index < core::kMaxFunctionButtons) {
    const auto& buttons = model_.Buttons();
    return index < static_cast<int>(buttons.size()) && buttons[static_cast<size_t>(index)].enabled;
  }
  return CDiagView::handlesCommand(id);
}

void CActiveTestView::onOtherCommand(int id) {
  const int index = id - core::kFirstFunctionCommand;
  if (index < 0 || index >= core::kMaxFunctionButtons) return;
  const auto result = model_.PressButton(index);
  // Only a queued key needs the timer. A full queue brings up the warning and leaves the timer as
  // it is.
  if (result == core::ActuatorModel::PressResult::Queued && !keyPump_.isActive()) keyPump_.start();
  if (result == core::ActuatorModel::PressResult::QueueFull) {
    frame()->warnInGuide(tr("Key not sent: the diagnostic program has not read the earlier keys yet."));
  }
}

void CActiveTestView::choose(int row) {
  if (row < 0) return;
  const QString windowText = frame()->mainWindow() != nullptr ? frame()->mainWindow()->windowTitle() : QString();
  // The main window's title and the screen's title joined by a space, so "A" and "B" give "A B".
  const std::string title = windowText.toStdString() + " " + windowTitle().toStdString();
  if (model_.ChooseRow(row, title)) {
    frame()->SetGuideText(QString::fromStdString(core::VehicleTitle() + ">>" + frame()->navigationTrail().TrailText()));
  }
  list()->update();
}

void CActiveTestView::leaveScreen() {
  // Stopped here so that no later tick calls PumpKeys on a model that has been left.
  keyPump_.stop();
  model_.Leave();
}

}  // namespace torqwin::ui
