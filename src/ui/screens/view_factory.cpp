/*
 * Turns a row of the screen table into the widget that shows it. A constant table pairs screen ids
 * with maker functions, and two small templates supply those functions for the two constructor
 * shapes in use. One lookup serves both the creation and the yes/no query, so the two cannot
 * disagree about which screens have a view. An id that is absent from the table is no error:
 * creation then falls back to the placeholder. A new screen needs its header, one table line and
 * the template that matches its constructor.
 */
#include "ui/screens/view_factory.h"

#include "ui/catalogue/maker_view.h"
#include "ui/launch/manual_view.h"
#include "ui/launch/version_view.h"
#include "ui/online/software_management_view.h"
#include "ui/online/software_store_view.h"
#include "ui/online/software_version_view.h"
#include "ui/online/update_view.h"
#include "ui/records/feedback_view.h"
#include "ui/screens/active_test_view.h"
#include "ui/screens/bar_view.h"
#include "ui/screens/data_manage_view.h"
#include "ui/screens/data_record_view.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/input_view.h"
#include "ui/screens/main_page_view.h"
#include "ui/screens/menu_view.h"
#include "ui/screens/msg_view.h"
#include "ui/screens/mshow_view.h"
#include "ui/screens/mult_select_view.h"
#include "ui/screens/picture_view.h"
#include "ui/screens/placeholder_view.h"
#include "ui/screens/rds_view.h"
#include "ui/screens/recorder_info_view.h"
#include "ui/screens/replay_gif_view.h"
#include "ui/screens/replay_view.h"
#include "ui/screens/select_file_view.h"
#include "ui/screens/short_test_view.h"
#include "ui/screens/special_func_view.h"
#include "ui/screens/st_view.h"
#include "ui/screens/ver_view.h"
#include "ui/setup/setup_view.h"
#include "ui/setup/shop_management_view.h"

namespace torqwin::ui {
namespace {

using Maker = CFormViewEx* (*)(const ViewArgs&);

// A screen on the screen base: made with the frame only.
template <class View>
CFormViewEx* form(const ViewArgs& a) {
  // The view is handed out as a raw pointer; its lifetime is tied to the parent widget passed
  // here. The template compiles only for a class whose constructor takes exactly this argument
  // order.
  return new View(a.frame, a.parent);
}
// A diagnostic screen, or one that leads into a diagnosis: made with the frame and the display
// channel.
template <class View>
CFormViewEx* diag(const ViewArgs& a) {
  return new View(a.frame, a.channel, a.parent);
}

// The maker is a plain function pointer, not a std::function, so the whole table can be a
// compile-time constant.
struct ViewMaker {
  int screenId;
  Maker make;
};

// One line per screen that has a view of its own.
constexpr ViewMaker kViews[] = {
    {core::screen::kMainPage, form<CMainPageView>},
    {core::screen::kVehicleSelection, diag<CMakerView>},
    {core::screen::kExpertDss, diag<CExpertDSSView>},
    {core::screen::kEcuReset, diag<CECUResetView>},
    {core::screen::kLaunch, diag<CVersionView>},
    {core::screen::kMenu, diag<CMenuView>},
    {core::screen::kMessage, diag<CMsgView>},
    {core::screen::kInput, diag<CInputView>},
    {core::screen::kMultiSelect, diag<CMultSelectView>},
    {core::screen::kSelectFile, diag<CSelectFileView>},
    {core::screen::kInfoTable, diag<CVerView>},
    {core::screen::kQuickTest, diag<CShortTestView>},
    {core::screen::kPicture, diag<CPictureView>},
    {core::screen::kState, diag<CStView>},
    {core::screen::kSettings, form<CSetupView>},
    {core::screen::kWorkshop, form<CShopmanagementView>},
    {core::screen::kFeedback, form<CFeedbackView>},
    {core::screen::kUpdate, form<CUpdate>},
    {core::screen::kSoftwareManagement, form<CSoftwareManagementView>},
    {core::screen::kSoftwareStore, form<CSoftwareStoreView>},
    {core::screen::kStoreVersions, form<CSoftwareStoreMakerVersionView>},
    {core::screen::kDtc, diag<CDtcView>},
    {core::screen::kLiveData, diag<CRdsView>},
    {core::screen::kRecorderInfo, diag<CRecorderInfoView>},
    {core::screen::kReplay, diag<CReplayView>},
    {core::screen::kProgress, diag<CBarView>},
    {core::screen::kActuatorTest, diag<CActiveTestView>},
    {core::screen::kSpecialFunc, diag<CSpecialFuncView>},
    {core::screen::kDataManagement, form<CDataManageView>},
    {core::screen::kScreenRecorder, form<CDataRecordView>},
    {core::screen::kRecordingPlayback, form<CReplaygifView>},
    {core::screen::kManual, form<CManualView>},
    {core::screen::kDocument, form<CMShowView>},
};

// Linear search in which the first match wins, so a second line for the same id would never be
// reached. The result points into the static table and stays valid for the whole run.
const ViewMaker* find(int screenId) {
  for (const ViewMaker& v : kViews) {
    if (v.screenId == screenId) return &v;
  }
  return nullptr;
}

}  // namespace

bool hasOwnView(int screenId) { return find(screenId) != nullptr; }

CFormViewEx* createView(const core::ScreenRow& row, const ViewArgs& args) {
  CFormViewEx* view = nullptr;
  // The id alone decides which class is made. The row itself goes to the placeholder only; a view
  // of its own sees nothing of it.
  if (const ViewMaker* maker = find(row.id))
    view = maker->make(args);
  else
    view = new CPlaceholderView(row, args.frame, args.channel, args.parent);
  // The object name comes from the table's class name, for real views and placeholders alike. The
  // length is passed explicitly, so the name needs no terminating null.
  view->setObjectName(QString::fromLatin1(row.className.data(), static_cast<qsizetype>(row.className.size())));
  return view;
}

}  // namespace torqwin::ui
