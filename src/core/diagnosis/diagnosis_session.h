// The running diagnosis as one object: its values, the display channel, the request dispatcher,
// the menus' navigation trail and what one screen hands to the next (the make chosen on a
// vehicle selection for the launch screen, the page the main page opens on the settings screen,
// the item the software store opens on its detail page).
// The shell makes one at start-up and hands it to the main frame, which hands it to every view
// it makes (ViewArgs); tools and the command-line services may make their own. There is one
// diagnosis at a time, so the shell's session is made over the process-wide values and channel;
// nothing reaches those through a global but the session's maker.
// User-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/catalogue/selection_model.h"
#include "core/channel/display_channel.h"
#include "core/common/message_box.h"
#include "core/diagnosis/dispatcher.h"
#include "core/diagnosis/screen_host.h"
#include "core/online/store_item.h"
#include "core/screens/navigation_trail.h"
#include "core/setup/setup_model.h"
#include "core/state/session_event.h"
#include "core/state/session_values.h"

namespace torqwin::core {

class DiagnosisSession {
 public:
  // The display channel as the screens get it: the buffer, its release and the owner's side of
  // the display channel, and the record of this session's diagnosis.
  class ScreenChannel : public IScreenChannel {
   public:
    explicit ScreenChannel(DiagnosisSession& session) : session_(session) {}
    std::span<uint8_t> Buffer() override { return session_.display_.Buffer(); }
    void ReleaseChannel() override { session_.display_.ReleaseChannel(); }
    void CreateBuffer(std::string_view windowTitle) override { session_.display_.CreateBuffer(windowTitle); }
    void ResetBuffer(std::string_view windowTitle) override { session_.display_.ResetBuffer(windowTitle); }
    void NotifySession(SessionEvent event) override { session_.NotifySession(std::move(event)); }

   private:
    DiagnosisSession& session_;
  };

  DiagnosisSession(SessionValues& values, DisplayChannel& display);
  ~DiagnosisSession();
  DiagnosisSession(const DiagnosisSession&) = delete;
  DiagnosisSession& operator=(const DiagnosisSession&) = delete;

  SessionValues& Values() { return values_; }
  const SessionValues& Values() const { return values_; }
  DisplayChannel& Display() { return display_; }
  // What the frame hands to every view for its model.
  IScreenChannel& Screens() { return screens_; }
  // Hands `event` to the observer of this diagnosis (none installed: nothing).
  void NotifySession(SessionEvent event) { core::NotifySession(values_, std::move(event)); }
  NavigationTrail& Trail() { return trail_; }
  const NavigationTrail& Trail() const { return trail_; }

  // The main window the dispatcher drives. A new window starts with an empty trail; a window
  // that goes away ends the diagnosis it still runs (recorded as an abort) and stops the
  // dispatcher.
  void AttachHost(IScreenHost& host);
  void DetachHost(IScreenHost& host);
  IScreenHost* Host() const { return host_; }
  // Made once the window's message endpoint is open; `scheduleRetry(delayMs)` must call the
  // dispatcher's RetryPending() once after about `delayMs` on this thread. Needs a host.
  RequestDispatcher& StartDispatcher(IMessageBox& messageBox, std::function<void(int delayMs)> scheduleRetry);
  void StopDispatcher();
  RequestDispatcher* Dispatcher() { return dispatcher_.get(); }

  // Ends a running diagnosis from the shell's side: terminates the diagnostic program, waits
  // 500 ms, marks no bar busy, drops the waiting requests, releases the semaphore, resets the
  // buffer and clears the navigation trail. The caller then switches to its target screen.
  // Nothing happens when no diagnostic program runs.
  void Abort();
  // The home command: Abort, then the semaphore released and the buffer reset even without a
  // program, the vehicle selection shown and the trail cleared.
  void Home();
  // The shell's end: a diagnosis still running is recorded as aborted, the dispatcher stops and
  // the record of the diagnosis writes what it has queued.
  void End();

  // The diagnostic program ended without request 254 (nobody else frees the channel): the
  // abort above, and no bar stays busy.
  void ProgramEnded();

  // The run mode of this run: "1" demonstration, "0" diagnosis.
  bool DemoMode() const { return values_.runMode == "1"; }
  void SetDemoMode(bool on) { values_.runMode = on ? "1" : "0"; }
  // The vehicle data directory belongs to a diagnosis: a selection screen starts afresh.
  void StartSelection() { values_.vehicleDataDirectory.clear(); }

  // The Back of a menu must not act twice before the next switch (kept with the trail).
  bool SwitchInProgress() const { return trail_.SwitchInProgress(); }
  void SetSwitchInProgress(bool on) { trail_.SetSwitchInProgress(on); }

  // Vehicle selection -> launch: the make chosen last.
  void HandOverToLaunch(std::optional<MakeChoice> choice) { launchChoice_ = std::move(choice); }
  const std::optional<MakeChoice>& LaunchChoice() const { return launchChoice_; }
  // Main page (and the client update offer) -> settings: the page the settings screen shows
  // when it next opens; taken once, Language otherwise.
  void RequestSetupEntry(SetupEntry entry) { setupEntry_ = entry; }
  SetupEntry TakeSetupEntry() { return std::exchange(setupEntry_, SetupEntry::Language); }
  // Software store -> its detail page: the item chosen, with its texts.
  void HandOverStoreItem(StoreItemDetails details) { storeItem_ = std::move(details); }
  const StoreItemDetails& StoreItem() const { return storeItem_; }

 private:
  void ResetBuffer();

  SessionValues& values_;
  DisplayChannel& display_;
  ScreenChannel screens_{*this};
  NavigationTrail trail_;
  IScreenHost* host_ = nullptr;
  std::unique_ptr<RequestDispatcher> dispatcher_;
  std::optional<MakeChoice> launchChoice_;
  SetupEntry setupEntry_ = SetupEntry::Language;
  StoreItemDetails storeItem_;
};

}  // namespace torqwin::core
