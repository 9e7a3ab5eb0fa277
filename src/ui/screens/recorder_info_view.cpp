/*
 * Lists stored recordings, and plays or deletes the selected one. Activation fills the rows
 * through the model and then fits the columns to their texts; a row choice goes to the model,
 * whose answers decide which commands are enabled. Playing reads the recording into a record and
 * hands it to the replay view. Going back tells the live-data view to drop its graphs and rebuild
 * before it is shown again.
 */
#include "ui/screens/recorder_info_view.h"

#include <QFontMetrics>
#include <algorithm>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/message_box.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/button_bar.h"
#include "ui/base/commands.h"
#include "ui/base/frame_context.h"
#include "ui/screens/find_view.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/replay_view.h"
#include "ui/widgets/multi_ctrl.h"

namespace torqwin::ui {
namespace {

// What a cell of the list needs beside its text (the list's padding on both sides, and a little).
constexpr int kCellPadding = 2 * 14 + 4;

}  // namespace

CRecorderInfoView::CRecorderInfoView(IFrameContext* frame, core::IScreenChannel& channel, QWidget* parent)
    : CDiagView(kScreenId, frame, channel, parent),
      model_(rows_, core::RecordingsFolder(platform::GetProgramFolder())) {
  setWindowTitle(QString::fromLatin1(core::kRecordingsTitle));
}

void CRecorderInfoView::OnActivateScreen() {
  CDiagView::OnActivateScreen();
  if (!connected_) {
    connected_ = true;
    connectWidgets();
  }
  frame()->setHelpText(QString());
  // The rows must be filled before the columns are measured below, since the width of the first
  // one depends on their texts.
  model_.SetFolder(core::RecordingsFolder(platform::GetProgramFolder()));
  model_.Enter(core::CurrentVehicleName(), core::CResAPI::GetLanguage());
  const int w = list()->width();
  const QString timeHeader = QString::fromStdString(core::TextOr(core::kTextRecordingTime, "Recording time"));
  // The start times W/5 wide, but never cut: on a narrow window the first column takes what its
  // header and times need (up to half the width).
  const QFontMetrics fm(list()->font());
  int timeWidth = fm.horizontalAdvance(timeHeader);
  for (int row = 0; row < list()->RowCount(); ++row)
    timeWidth = std::max(timeWidth, fm.horizontalAdvance(list()->GetCellText(row, 0)));
  // With a list 1000 wide, a longest text of 150 needs 182 with padding and gets the minimum of
  // 200; a text of 400 gets 432; a text of 600 is held at 500. The max keeps the upper bound of
  // clamp from falling below the lower one, which clamp does not allow.
  const int first = std::clamp(timeWidth + kCellPadding, w / 5, std::max(w / 5, w / 2));
  list()->SetColumns(2, false);
  list()->SetColumnWidth(0, first, false);
  list()->SetColumnWidth(1, w - first, false);
  list()->SetHeaderText(0, timeHeader);
  list()->SetHeaderText(1, QString::fromStdString(core::TextOr(core::kTextRecordingPath, "Vehicle information")));
  setWindowTitle(QString::fromLatin1(core::kRecordingsTitle));
  frame()->setTitleText(windowTitle());
  CButtonBar* bar = frame()->buttonBar();
  bar->AddButton(kDelete, true);
  bar->SetButtonLabel(kDelete, QString::fromStdString(core::TextOr(core::kTextDeleteButton, "Delete")));
  updateWidgets();
  // The rows take the keys: Up and Down choose a recording, Enter plays it.
  list()->setFocus(Qt::OtherFocusReason);
}

void CRecorderInfoView::connectWidgets() {
  connect(list(), &CMultiCtrl::rowClicked, this, &CRecorderInfoView::selectRow);
  // The row is selected first because CanPlay answers for the selection. Double-click or Enter
  // then does the same as the OK button.
  connect(list(), &CMultiCtrl::rowActivated, this, [this](int row) {
    selectRow(row);
    if (model_.CanPlay()) onOk();
  });
}

// Switches the four commands off and then OK on again if the selection can be played, so no state
// from an earlier selection stays.
void CRecorderInfoView::updateWidgets() {
  for (int id : {cmd::kPageUp, cmd::kPageDown, cmd::kOk, cmd::kPrint}) EnableCommand(id, false);
  EnableCommand(cmd::kOk, model_.CanPlay());
  EnableCommand(cmd::kBack, true);
  list()->update();
  frame()->refreshCommandStates();
}

bool CRecorderInfoView::handlesCommand(int id) const {
  if (id == kDelete) return model_.CanDelete();
  return CDiagView::handlesCommand(id);
}

void CRecorderInfoView::selectRow(int row) {
  model_.ClickRow(row);
  updateWidgets();
}

void CRecorderInfoView::onOk() {
  // The command can also come from an activated row, so the condition is tested here and not left
  // to the button state.
  if (!model_.CanPlay()) return;
  core::CDSRecord record;
  std::string error;
  if (!model_.Play(record, &error) && !error.empty()) frame()->messageBox().PopMessage(error, {1, false});
  CReplayView* replay = findView<CReplayView>(frame());
  if (replay == nullptr) return;
  // The order matters: setUp gives the replay view its rows before it appears, the switch
  // activates it with paging and print disabled, and start then enables them as the recording
  // allows.
  replay->setUp(record);
  frame()->SwitchScreen(core::screen::kReplay, true);
  replay->start();
}

void CRecorderInfoView::onOtherCommand(int id) {
  if (id != kDelete || !model_.CanDelete()) return;
  const core::RecordingInfo& info = model_.RowInfo(model_.Selected());
  // The question shows start time and menu path, so the user sees which recording goes. Any answer
  // but 1 keeps it.
  if (frame()->messageBox().PopMessage(core::TextOr(core::kTextDeleteButton, "Delete") + "?\n" + info.startTime + "\n" +
                                       info.menuPath) != 1)
    return;
  std::string error;
  if (!model_.Delete(&error) && !error.empty()) frame()->messageBox().PopMessage(error, {1, false});
  updateWidgets();
}

void CRecorderInfoView::onBack() {
  CDiagView::onBack();
  model_.Leave();
  // Done before the switch, so the live data already has its graphs stopped and a full rebuild
  // requested when it comes to the front.
  if (CRdsView* live = findView<CRdsView>(frame())) live->returnFromRecordings();
  frame()->SwitchScreen(core::screen::kLiveData, true);
}

void CRecorderInfoView::onHome() {
  // The model is left before the base class acts, as in onExit, while this screen is still in
  // place.
  model_.Leave();
  CDiagView::onHome();
}

void CRecorderInfoView::onExit() {
  model_.Leave();
  CDiagView::onExit();
}

}  // namespace torqwin::ui
