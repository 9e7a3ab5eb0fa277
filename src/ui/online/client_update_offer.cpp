/*
 * One call per run gets past a flag, checks that a server is set and that serial number and
 * language can be sent, then hands a version check to the shared online service and returns at
 * once. The answer comes back later on the user-interface thread, where a lambda compares the
 * versions and either writes a log line or asks the user. On Yes the wanted settings page is
 * stored in the session before the screen is switched.
 */
#include "ui/online/client_update_offer.h"

#include <QPointer>
#include <QWidget>

#include "core/catalogue/vehicle_catalogue.h"
#include "core/common/message_box.h"
#include "core/diagnosis/diagnosis_session.h"
#include "core/log/comm_log.h"
#include "core/online/client_update.h"
#include "core/screens/screen_table.h"
#include "core/setup/setup_model.h"
#include "core/texts/res_api.h"
#include "ui/base/form_view_ex.h"
#include "ui/base/frame_context.h"
#include "ui/online/online_calls.h"

namespace torqwin::ui {

namespace {

bool g_offered = false;

int offerGroup() {
  // Made once, so that a reset cancels the same group the request was queued under.
  static const int group = core::OnlineService::NewGroup();
  return group;
}

}  // namespace

void resetClientUpdateOffer(bool offered) {
  g_offered = offered;
  onlineCalls().Cancel(offerGroup());
}

bool OfferClientUpdate(IFrameContext& frame) {
  if (g_offered) return false;
  const core::ServerConfig config = core::ReadServerConfig();
  if (!core::ServerApi(config).Configured()) return false;
  const std::string serial = core::CurrentSerialNumber();
  const std::string language = core::CResAPI::GetLanguage();
  if (!core::IsSendableQueryValue(serial) || !core::IsSendableQueryValue(language)) return false;
  // Set only after the checks above: a call that found no server leaves the next one free to ask.
  g_offered = true;
  const float clientVersion = core::Catalogue().AppVersion();
  IFrameContext* target = &frame;
  const QPointer<QWidget> window = frame.mainWindow();  // the frame is gone when its window is
  onlineCalls().ClientCheck(
      offerGroup(), config, serial, language, [target, window, clientVersion](core::ClientCheckAnswer a) {
        if (window.isNull()) return;
        if (!a.configured || !core::IsNewerClientVersion(a.own.Version, clientVersion)) return;
        if (target->GetCurrentScreenId() != core::screen::kMainPage) {
          core::WriteCommLog("online: a newer client " + a.own.Version + " is offered on the Update page");
          return;
        }
        const int answer = target->messageBox().PopMessage(
            core::TextOr(0x20000120, "New client version detected, please click Yes to update."), {2});
        if (answer != 1) return;
        target->session().RequestSetupEntry(core::SetupEntry::Update);
        target->SwitchScreen(core::screen::kSettings, true);
      });
  return true;
}

}  // namespace torqwin::ui
