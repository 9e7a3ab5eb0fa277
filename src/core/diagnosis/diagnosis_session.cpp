/*
 * Ends a diagnosis in a fixed order and ties the request dispatcher's life to the attached window.
 * Abort does the teardown, and Home, ProgramEnded, End and DetachHost go through it. It acts only
 * while values_.diagnosticProcess is set; the dispatcher's end request clears that too, so a
 * normal end is not recorded again as an abort.
 */
#include "core/diagnosis/diagnosis_session.h"

#include <utility>

#include "core/state/session_event.h"
#include "platform/process.h"

namespace torqwin::core {

DiagnosisSession::DiagnosisSession(SessionValues& values, DisplayChannel& display)
    : values_(values), display_(display) {}

DiagnosisSession::~DiagnosisSession() { StopDispatcher(); }

void DiagnosisSession::AttachHost(IScreenHost& host) {
  host_ = &host;
  trail_ = NavigationTrail{};
}

void DiagnosisSession::DetachHost(IScreenHost& host) {
  // A late detach from a window already replaced leaves the new window's dispatcher running. host_
  // is cleared last because Abort still uses it.
  if (host_ != &host) return;
  Abort();
  StopDispatcher();
  host_ = nullptr;
}

RequestDispatcher& DiagnosisSession::StartDispatcher(IMessageBox& messageBox, std::function<void(int)> scheduleRetry) {
  // Destroying the old dispatcher first answers its waiting requests before the new one exists;
  // the assignment alone would build the new one first.
  dispatcher_.reset();
  dispatcher_ = std::make_unique<RequestDispatcher>(display_, values_, *host_, messageBox, std::move(scheduleRetry));
  return *dispatcher_;
}

void DiagnosisSession::StopDispatcher() { dispatcher_.reset(); }

void DiagnosisSession::ResetBuffer() {
  if (dispatcher_) dispatcher_->DropPending();
  display_.ReleaseChannel();
  display_.ResetDisplayBuffer(host_ ? host_->MainWindowTitle() : std::string());
}

void DiagnosisSession::Abort() {
  if (!values_.diagnosticProcess) return;
  NotifySession(MakeSessionEvent(SessionEventKind::End, 0, kSessionEndAbort, "the diagnosis was left"));
  values_.diagnosticProcess->Terminate();
  values_.diagnosticProcess->WaitFor(500);
  values_.diagnosticProcess.reset();
  if (host_) host_->SetNavigationBusy(false);  // no program runs: no bar is busy
  ResetBuffer();
  trail_.ClearTrail();
}

void DiagnosisSession::Home() {
  Abort();
  ResetBuffer();
  if (host_) host_->SwitchScreen(screen::kVehicleSelection, true);
  trail_.ClearTrail();
}

void DiagnosisSession::ProgramEnded() {
  Abort();
  if (host_) host_->SetNavigationBusy(false);
}

void DiagnosisSession::End() {
  Abort();
  StopDispatcher();
  values_.session.reset();  // what is queued is written first
}

}  // namespace torqwin::core
