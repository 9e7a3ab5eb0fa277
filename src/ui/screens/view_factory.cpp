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
CFormViewEx* Form(const ViewArgs& a) {
  return new View(a.frame, a.parent);
}
// A diagnostic screen, or one that leads into a diagnosis: made with the frame and the display
// channel.
template <class View>
CFormViewEx* Diag(const ViewArgs& a) {
  return new View(a.frame, a.channel, a.parent);
}

struct ViewMaker {
  int screenId;
  Maker make;
};

// One line per screen that has a view of its own.
constexpr ViewMaker kViews[] = {
    {core::screen::kMainPage, Form<CMainPageView>},
    {core::screen::kVehicleSelection, Diag<CMakerView>},
    {core::screen::kExpertDss, Diag<CExpertDSSView>},
    {core::screen::kEcuReset, Diag<CECUResetView>},
    {core::screen::kLaunch, Diag<CVersionView>},
    {core::screen::kMenu, Diag<CMenuView>},
    {core::screen::kMessage, Diag<CMsgView>},
    {core::screen::kInput, Diag<CInputView>},
    {core::screen::kMultiSelect, Diag<CMultSelectView>},
    {core::screen::kSelectFile, Diag<CSelectFileView>},
    {core::screen::kInfoTable, Diag<CVerView>},
    {core::screen::kQuickTest, Diag<CShortTestView>},
    {core::screen::kPicture, Diag<CPictureView>},
    {core::screen::kState, Diag<CStView>},
    {core::screen::kSettings, Form<CSetupView>},
    {core::screen::kWorkshop, Form<CShopmanagementView>},
    {core::screen::kFeedback, Form<CFeedbackView>},
    {core::screen::kUpdate, Form<CUpdate>},
    {core::screen::kSoftwareManagement, Form<CSoftwareManagementView>},
    {core::screen::kSoftwareStore, Form<CSoftwareStoreView>},
    {core::screen::kStoreVersions, Form<CSoftwareStoreMakerVersionView>},
    {core::screen::kDtc, Diag<CDtcView>},
    {core::screen::kLiveData, Diag<CRdsView>},
    {core::screen::kRecorderInfo, Diag<CRecorderInfoView>},
    {core::screen::kReplay, Diag<CReplayView>},
    {core::screen::kProgress, Diag<CBarView>},
    {core::screen::kActuatorTest, Diag<CActiveTestView>},
    {core::screen::kSpecialFunc, Diag<CSpecialFuncView>},
    {core::screen::kDataManagement, Form<CDataManageView>},
    {core::screen::kScreenRecorder, Form<CDataRecordView>},
    {core::screen::kRecordingPlayback, Form<CReplaygifView>},
    {core::screen::kManual, Form<CManualView>},
    {core::screen::kDocument, Form<CMShowView>},
};

const ViewMaker* find(int screenId) {
  for (const ViewMaker& v : kViews) {
    if (v.screenId == screenId) return &v;
  }
  return nullptr;
}

}  // namespace

bool HasOwnView(int screenId) { return find(screenId) != nullptr; }

CFormViewEx* CreateView(const core::ScreenRow& row, const ViewArgs& args) {
  CFormViewEx* view = nullptr;
  if (const ViewMaker* maker = find(row.id))
    view = maker->make(args);
  else
    view = new CPlaceholderView(row, args.frame, args.channel, args.parent);
  view->setObjectName(QString::fromLatin1(row.className.data(), static_cast<qsizetype>(row.className.size())));
  return view;
}

}  // namespace torqwin::ui
